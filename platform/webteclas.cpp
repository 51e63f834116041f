// The browser's key events as the bytes a PC keyboard gave the game.
#include "platform/webteclas.h"

#include <cstring>

namespace web {

namespace {

struct Nombrada {
    const char* tecla;
    uint8_t primero;    // 0 for an extended key
    uint8_t segundo;    // its scan code
};

constexpr Nombrada NOMBRADAS[] = {
    {"Enter", 13, 0},     {"Escape", 27, 0},    {"Backspace", 8, 0},  {"Tab", 9, 0},
    {"ArrowUp", 0, 72},   {"ArrowDown", 0, 80}, {"ArrowLeft", 0, 75}, {"ArrowRight", 0, 77},
    {"Home", 0, 71},      {"End", 0, 79},       {"PageUp", 0, 73},    {"PageDown", 0, 81},
    {"Insert", 0, 82},    {"Delete", 0, 83},    {"F1", 0, 59},        {"F2", 0, 60},
    {"F3", 0, 61},        {"F4", 0, 62},        {"F5", 0, 63},        {"F6", 0, 64},
    {"F7", 0, 65},        {"F8", 0, 66},        {"F9", 0, 67},        {"F10", 0, 68},
    {"F11", 0, 133},      {"F12", 0, 134},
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

struct Otro {
    uint16_t unicode;
    uint8_t byte;
};
constexpr Otro OTROS437[] = {
    {0x00DF, 0xE1}, {0x00B5, 0xE6}, {0x00B1, 0xF1}, {0x00F7, 0xF6},
    {0x00B0, 0xF8}, {0x00B7, 0xFA}, {0x00B2, 0xFD},
};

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

// The one character a key types, or -1 when the key's value is a name
// ("Shift", "Dead") or more than one character.
int64_t caracterunico(const char* texto)
{
    const auto* p = reinterpret_cast<const unsigned char*>(texto);
    uint32_t c;
    int resto;
    if (*p == 0) {
        return -1;
    }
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
        return -1;
    }
    p++;
    for (int i = 0; i < resto; i++, p++) {
        if ((*p & 0xC0) != 0x80) {
            return -1;
        }
        c = (c << 6) | (*p & 0x3Fu);
    }
    return *p == 0 ? c : -1;
}

}

int bytesdenavegador(const char* tecla, const char* codigo, uint8_t bytes[2])
{
    // The keypad by position: with Num Lock off its keys would be arrows.
    if (std::strncmp(codigo, "Numpad", 6) == 0 && codigo[6] >= '0' && codigo[6] <= '9' && codigo[7] == 0) {
        bytes[0] = static_cast<uint8_t>(codigo[6]);
        return 1;
    }
    for (const Nombrada& n : NOMBRADAS) {
        if (std::strcmp(n.tecla, tecla) == 0) {
            bytes[0] = n.primero;
            bytes[1] = n.segundo;
            return n.primero == 0 ? 2 : 1;
        }
    }
    int64_t c = caracterunico(tecla);
    int b = c >= 0 ? bytedeunicode(static_cast<uint32_t>(c)) : -1;
    if (b < 0) {
        return 0;
    }
    bytes[0] = static_cast<uint8_t>(b);
    return 1;
}

}
