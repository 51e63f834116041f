// SDL's key events as the bytes a PC keyboard gave the game.
#include "platform/sdl/sdl_keys.h"
#include "platform/code_page.h"

namespace ventana {

namespace {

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

}

int bytesdetecla(const SDL_Keysym& tecla, uint8_t bytes[2])
{
    // The keypad by position: with Num Lock off its keys would move the cursor.
    if (tecla.scancode >= SDL_SCANCODE_KP_1 && tecla.scancode <= SDL_SCANCODE_KP_9) {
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

int bytesdetexto(const char* texto, uint8_t* bytes, int max)
{
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(texto);
    while (*p != 0 && n < max) {
        uint32_t c;
        int b = code_page::next_utf8(p, c) ? code_page::byte_from_unicode(c) : -1;
        if (b >= 0) {
            bytes[n] = static_cast<uint8_t>(b);
            n++;
        }
    }
    return n;
}

}
