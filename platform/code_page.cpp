// Typed characters as the bytes of the console's code page.
#include "platform/code_page.h"

namespace code_page {

namespace {

// Characters 128 to 175 of the console's code page, which holds the accented
// letters a player's layout may type.
// clang-format off
constexpr uint16_t HIGH_CHARACTERS[48] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
};
// clang-format on

// A few more beyond the box-drawing characters.
struct ExtraCharacter {
    uint16_t unicode;
    uint8_t byte;
};
// clang-format off
constexpr ExtraCharacter EXTRA_CHARACTERS[] = {
    {0x00DF, 0xE1}, {0x00B5, 0xE6}, {0x00B1, 0xF1}, {0x00F7, 0xF6},
    {0x00B0, 0xF8}, {0x00B7, 0xFA}, {0x00B2, 0xFD},
};
// clang-format on

}

int byte_from_unicode(uint32_t c)
{
    if (c >= 0x20 && c <= 0x7E) {
        return static_cast<int>(c);
    }
    for (int i = 0; i < 48; i++) {
        if (HIGH_CHARACTERS[i] == c) {
            return 0x80 + i;
        }
    }
    for (const ExtraCharacter& o : EXTRA_CHARACTERS) {
        if (o.unicode == c) {
            return o.byte;
        }
    }
    return -1;
}

bool next_utf8(const unsigned char*& p, uint32_t& c)
{
    int remaining;
    if (*p < 0x80) {
        c = *p;
        remaining = 0;
    } else if ((*p & 0xE0) == 0xC0) {
        c = *p & 0x1Fu;
        remaining = 1;
    } else if ((*p & 0xF0) == 0xE0) {
        c = *p & 0x0Fu;
        remaining = 2;
    } else if ((*p & 0xF8) == 0xF0) {
        c = *p & 0x07u;
        remaining = 3;
    } else {
        p++; // a stray continuation byte
        return false;
    }
    p++;
    for (int i = 0; i < remaining; i++) {
        if ((*p & 0xC0) != 0x80) {
            return false;
        }
        c = (c << 6) | (*p & 0x3Fu);
        p++;
    }
    return true;
}

}
