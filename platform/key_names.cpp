// Key names both ways: the named keys of the PC's table, single characters, and any byte as 0xNN.
#include "platform/key_names.h"

#include <charconv>

#include "platform/pc_keys.h"

namespace {

// A character that is its own token: printable, not a blank, and not the comment sign.
bool is_own_token(uint8_t c)
{
    return c >= 0x21 && c <= 0x7E && c != '#';
}

// Any byte, as two lower-case hexadecimal digits after 0x.
std::string hex_token(uint8_t b)
{
    static const char hex[] = "0123456789abcdef";
    return std::string("0x") + hex[b >> 4] + hex[b & 15];
}

}

int key_bytes_from_token(const char* token, size_t length, uint8_t out[2])
{
    if (length == 1) {
        const auto c = static_cast<uint8_t>(token[0]);
        if (is_own_token(c)) {
            out[0] = c;
            return 1;
        }
        return 0;
    }
    if (length == 4 && token[0] == '0' && token[1] == 'x') {
        uint8_t value = 0;
        const auto [end, error] = std::from_chars(token + 2, token + 4, value, 16);
        if (error != std::errc{} || end != token + 4) {
            return 0;
        }
        out[0] = value;
        return 1;
    }
    const PcKey* key = pc_key_from_script_name(token, length);
    return key != nullptr ? pc_key_bytes(*key, out) : 0;
}

std::string script_name_of_byte(uint8_t b)
{
    if (const PcKey* key = pc_key_of_byte(b)) {
        return key->script_name;
    }
    if (is_own_token(b)) {
        return std::string(1, static_cast<char>(b));
    }
    return hex_token(b);
}

const char* script_name_of_extended(uint8_t scan)
{
    const PcKey* key = pc_key_of_extended(scan);
    return key != nullptr ? key->script_name : nullptr;
}

std::string key_name(uint8_t key, bool extended)
{
    if (!extended) {
        return script_name_of_byte(key);
    }
    const char* name = script_name_of_extended(key);
    return name != nullptr ? name : "0x00 " + hex_token(key);
}
