// The PC keyboard's named keys in one table.
#include "platform/pc_keys.h"

#include <cstring>

namespace {

// The space bar types a space in the window's text events; a name of its own
// there would give the game two spaces.
// clang-format off
constexpr PcKey PC_KEYS[] = {
    {"space", " ", nullptr, false, 32},
    {"enter", "Enter", "Return", false, 13},
    {"esc", "Escape", "Escape", false, 27},
    {"tab", "Tab", "Tab", false, 9},
    {"backspace", "Backspace", "Backspace", false, 8},
    {"up", "ArrowUp", "Up", true, 72},
    {"down", "ArrowDown", "Down", true, 80},
    {"left", "ArrowLeft", "Left", true, 75},
    {"right", "ArrowRight", "Right", true, 77},
    {"home", "Home", "Home", true, 71},
    {"end", "End", "End", true, 79},
    {"pgup", "PageUp", "PageUp", true, 73},
    {"pgdn", "PageDown", "PageDown", true, 81},
    {"ins", "Insert", "Insert", true, 82},
    {"del", "Delete", "Delete", true, 83},
    {"f1", "F1", "F1", true, 59},
    {"f2", "F2", "F2", true, 60},
    {"f3", "F3", "F3", true, 61},
    {"f4", "F4", "F4", true, 62},
    {"f5", "F5", "F5", true, 63},
    {"f6", "F6", "F6", true, 64},
    {"f7", "F7", "F7", true, 65},
    {"f8", "F8", "F8", true, 66},
    {"f9", "F9", "F9", true, 67},
    {"f10", "F10", "F10", true, 68},
    {"f11", "F11", "F11", true, 133},
    {"f12", "F12", "F12", true, 134},
};
// clang-format on

const PcKey* find_by_name(const char* PcKey::*column, const char* name)
{
    // Scans in table order and returns the first match, skipping entries whose column is nullptr,
    // so an SDL lookup of the space bar finds nothing and the window takes its space from the text
    // events.
    for (const PcKey& key : PC_KEYS) {
        if (key.*column != nullptr && std::strcmp(key.*column, name) == 0) {
            return &key;
        }
    }
    return nullptr;
}

// Both the flag and the code must match, so a single byte and the same number sent as a scan code
// after 0 are looked up as different keys.
const PcKey* find_by_code(bool extended, uint8_t code)
{
    for (const PcKey& key : PC_KEYS) {
        if (key.extended == extended && key.code == code) {
            return &key;
        }
    }
    return nullptr;
}

}

std::span<const PcKey> pc_keys()
{
    return PC_KEYS;
}

// The lengths are compared first, so a name of "f1" with length 2 matches only "f1" and never
// "f10", and a longer name never matches a shorter one by its prefix.
const PcKey* pc_key_from_script_name(const char* name, size_t length)
{
    for (const PcKey& key : PC_KEYS) {
        if (std::strlen(key.script_name) == length && std::memcmp(key.script_name, name, length) == 0) {
            return &key;
        }
    }
    return nullptr;
}

const PcKey* pc_key_from_browser_name(const char* name)
{
    return find_by_name(&PcKey::browser_name, name);
}

const PcKey* pc_key_from_sdl_name(const char* name)
{
    return find_by_name(&PcKey::sdl_name, name);
}

const PcKey* pc_key_of_byte(uint8_t b)
{
    return find_by_code(false, b);
}

const PcKey* pc_key_of_extended(uint8_t scan)
{
    return find_by_code(true, scan);
}

// out must have room for two bytes: "up" stores 0 and 72 and returns 2, while "enter" stores 13,
// returns 1 and leaves out[1] untouched.
int pc_key_bytes(const PcKey& key, uint8_t out[2])
{
    if (key.extended) {
        out[0] = 0;
        out[1] = key.code;
        return 2;
    }
    out[0] = key.code;
    return 1;
}
