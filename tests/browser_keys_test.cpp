// The browser's key events as the game's bytes.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/web/browser_keys.h"

namespace {

struct Case {
    const char* key;  // the event's key
    const char* code; // the event's code
    int n;
    uint8_t b0;
    uint8_t b1;
};

TEST(BrowserKeys, KeysGiveTheBytesOfAPcKeyboard)
{
    const Case cases[] = {
        {" ", "Space", 1, 32, 0},
        {"k", "KeyK", 1, 'k', 0},
        {"K", "KeyK", 1, 'K', 0},
        {"#", "Digit3", 1, '#', 0},
        {"~", "Backquote", 1, '~', 0},
        {"Enter", "Enter", 1, 13, 0},
        {"Enter", "NumpadEnter", 1, 13, 0},
        {"Escape", "Escape", 1, 27, 0},
        {"Backspace", "Backspace", 1, 8, 0},
        {"Tab", "Tab", 1, 9, 0},
        {"ArrowUp", "ArrowUp", 2, 0, 72},
        {"ArrowLeft", "ArrowLeft", 2, 0, 75},
        {"PageDown", "PageDown", 2, 0, 81},
        {"Delete", "Delete", 2, 0, 83},
        {"F1", "F1", 2, 0, 59},
        {"F10", "F10", 2, 0, 68},
        {"F11", "F11", 2, 0, 133},
        {"F12", "F12", 2, 0, 134},
        // The keypad by position: Num Lock off makes its 4 an arrow, still a 4 to the game.
        {"4", "Numpad4", 1, '4', 0},
        {"ArrowLeft", "Numpad4", 1, '4', 0},
        {"Insert", "Numpad0", 1, '0', 0},
        {"PageUp", "Numpad9", 1, '9', 0},
        {"+", "NumpadAdd", 1, '+', 0},
        // The console's code page for what a layout types beyond ASCII.
        {"\xC3\xA7", "Comma", 1, 0x87, 0},     // c cedilla
        {"\xC3\xB1", "Semicolon", 1, 0xA4, 0}, // n tilde
        {"\xC3\x9F", "Minus", 1, 0xE1, 0},     // sharp s
        {"\xC2\xB0", "Backquote", 1, 0xF8, 0}, // degree sign
    };
    for (const Case& c : cases) {
        uint8_t b[2] = {0xEE, 0xEE};
        int n = browser_key_bytes(c.key, c.code, b);
        ASSERT_EQ(n, c.n) << c.key << " " << c.code;
        EXPECT_EQ(b[0], c.b0) << c.key << " " << c.code;
        if (n == 2) {
            EXPECT_EQ(b[1], c.b1) << c.key << " " << c.code;
        }
    }
}

TEST(BrowserKeys, KeysWithNothingForTheGameGiveNoBytes)
{
    const Case cases[] = {
        {"Shift", "ShiftLeft", 0, 0, 0},
        {"Control", "ControlLeft", 0, 0, 0},
        {"Dead", "BracketLeft", 0, 0, 0},
        {"CapsLock", "CapsLock", 0, 0, 0},
        {"F13", "F13", 0, 0, 0},
        {"", "", 0, 0, 0},
        {"\xE2\x82\xAC", "KeyE", 0, 0, 0}, // the euro sign is not in the code page
        {"ab", "KeyA", 0, 0, 0},           // two characters at once
        {"\xC3", "KeyA", 0, 0, 0},         // a broken character
        {"\x7F", "KeyA", 0, 0, 0},
        {"Numpad", "Numpad", 0, 0, 0},
        {"Unidentified", "Numpad10", 0, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t b[2] = {0xEE, 0xEE};
        EXPECT_EQ(browser_key_bytes(c.key, c.code, b), 0) << c.key << " " << c.code;
    }
}

}
