// The browser's key events as the bytes a PC keyboard gave the game.
#include "platform/web/browser_keys.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/pc_keys.h"

namespace {

// The one character a key types, or -1 when its name is not one character.
int64_t single_character(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    uint32_t c;
    if (*p == 0 || !code_page::next_utf8(p, c) || *p != 0) {
        return -1;
    }
    return c;
}

}

int browser_key_bytes(const char* key, const char* code, uint8_t out[2])
{
    // The keypad by position: with Num Lock off its keys would be arrows.
    if (std::strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9' && code[7] == 0) {
        out[0] = static_cast<uint8_t>(code[6]);
        return 1;
    }
    if (const PcKey* named = pc_key_from_browser_name(key)) {
        return pc_key_bytes(*named, out);
    }
    int64_t c = single_character(key);
    int b = c >= 0 ? code_page::byte_from_unicode(static_cast<uint32_t>(c)) : -1;
    if (b < 0) {
        return 0;
    }
    out[0] = static_cast<uint8_t>(b);
    return 1;
}
