// SDL's key events as the bytes a PC keyboard gave the game.
#include "platform/ventana_teclas.h"

namespace ventana {

namespace {

// One extended key: the SDL key code, and the scan code that follows the 0 byte the keyboard gives
// for it.
struct Extendida {
    SDL_Keycode tecla;
    uint8_t scan;
};

constexpr Extendida EXTENDIDAS[] = {
    {SDLK_UP, 72},       {SDLK_DOWN, 80},     {SDLK_LEFT, 75},     {SDLK_RIGHT, 77},
    {SDLK_HOME, 71},     {SDLK_END, 79},      {SDLK_PAGEUP, 73},   {SDLK_PAGEDOWN, 81},
    {SDLK_INSERT, 82},   {SDLK_DELETE, 83},   {SDLK_F1, 59},       {SDLK_F2, 60},
    {SDLK_F3, 61},       {SDLK_F4, 62},       {SDLK_F5, 63},       {SDLK_F6, 64},
    {SDLK_F7, 65},       {SDLK_F8, 66},       {SDLK_F9, 67},       {SDLK_F10, 68},
    {SDLK_F11, 133},     {SDLK_F12, 134},
};

// Characters 128 to 175 of the console's code page, which holds the accented
// letters a player's layout may type.
constexpr uint16_t PAGINA437[48] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
};

// A few more beyond the box-drawing characters.
struct Otro {
    uint16_t unicode;
    uint8_t byte;
};
// Each pair gives a Unicode value and its byte directly, for characters outside the run of 128 to
// 175.
constexpr Otro OTROS437[] = {
    {0x00DF, 0xE1}, {0x00B5, 0xE6}, {0x00B1, 0xF1}, {0x00F7, 0xF6},
    {0x00B0, 0xF8}, {0x00B7, 0xFA}, {0x00B2, 0xFD},
};

// The code-page byte for a Unicode value, or -1 when there is none. Printable ASCII stands for
// itself, position i of PAGINA437 gives byte 0x80 + i (so index 2 gives 0x82), and OTROS437 is
// searched last.
int bytedeunicode(uint32_t c)
{
    if (c >= 0x20 && c <= 0x7E) {
        return static_cast<int>(c);
    }
    for (int i = 0; i < 48; i++) {
        if (PAGINA437[i] == c) {
            return 0x80 + i;
        }
    }
    for (const Otro& o : OTROS437) {
        if (o.unicode == c) {
            return o.byte;
        }
    }
    return -1;
}

}

// Keys that type no character. The keypad digits are taken by scan code before anything else, the
// four control keys become their ASCII bytes, and extended keys become two bytes; any other key
// gives 0 here.
int bytesdetecla(const SDL_Keysym& tecla, uint8_t bytes[2])
{
    // The keypad by position: with Num Lock off its keys would move the cursor.
    if (tecla.scancode >= SDL_SCANCODE_KP_1 && tecla.scancode <= SDL_SCANCODE_KP_9) {
        // SDL numbers KP_1 to KP_9 in a row, so KP_3 gives '1' + 2, which is '3'; KP_0 is checked
        // on its own.
        bytes[0] = static_cast<uint8_t>('1' + (tecla.scancode - SDL_SCANCODE_KP_1));
        return 1;
    }
    if (tecla.scancode == SDL_SCANCODE_KP_0) {
        bytes[0] = '0';
        return 1;
    }
    switch (tecla.sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        bytes[0] = 13;
        return 1;
    case SDLK_ESCAPE:
        bytes[0] = 27;
        return 1;
    case SDLK_BACKSPACE:
        bytes[0] = 8;
        return 1;
    case SDLK_TAB:
        bytes[0] = 9;
        return 1;
    default:
        break;
    }
    for (const Extendida& x : EXTENDIDAS) {
        if (x.tecla == tecla.sym) {
            bytes[0] = 0;
            bytes[1] = x.scan;
            return 2;
        }
    }
    return 0;
}

// Decodes UTF-8 into at most max code-page bytes; characters with no byte are dropped and not
// counted. The two bytes 0xC3 0xA9 give c = (0x03 << 6) | 0x29 = 0xE9 before the lookup.
int bytesdetexto(const char* texto, uint8_t* bytes, int max)
{
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(texto);
    while (*p != 0 && n < max) {
        uint32_t c;
        int resto;
        if (*p < 0x80) {
            c = *p;
            resto = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            c = *p & 0x1Fu;
            resto = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            c = *p & 0x0Fu;
            resto = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            c = *p & 0x07u;
            resto = 3;
        } else {
            p++;    // a stray continuation byte
            continue;
        }
        p++;
        bool roto = false;
        for (int i = 0; i < resto; i++) {
            // A broken sequence is dropped, and the byte that broke it is not passed over: it is
            // read again as the start of the next character.
            if ((*p & 0xC0) != 0x80) {
                roto = true;
                break;
            }
            c = (c << 6) | (*p & 0x3Fu);
            p++;
        }
        int b = roto ? -1 : bytedeunicode(c);
        if (b >= 0) {
            bytes[n] = static_cast<uint8_t>(b);
            n++;
        }
    }
    return n;
}

}
