// The browser's key events as the bytes a PC keyboard gave the game.
#include "platform/web/browser_keys.h"
#include "platform/code_page.h"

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

int64_t caracterunico(const char* texto)
{
    const auto* p = reinterpret_cast<const unsigned char*>(texto);
    uint32_t c;
    if (*p == 0 || !code_page::next_utf8(p, c) || *p != 0) {
        return -1;
    }
    return c;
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
    int b = c >= 0 ? code_page::byte_from_unicode(static_cast<uint32_t>(c)) : -1;
    if (b < 0) {
        return 0;
    }
    bytes[0] = static_cast<uint8_t>(b);
    return 1;
}

}
