// The browser's key events as the bytes a PC keyboard gave the game. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// The bytes of a key press, from the event's key (what it types, or the
// key's name) and code (where the key sits): characters in the console's
// code page, Enter, Escape, Backspace and Tab, extended keys as 0 and the
// scan code, the keypad's digits as digits whatever Num Lock says. 0 when
// the key gives the game nothing (a modifier, a dead key, a character the
// code page lacks).
int browser_key_bytes(const char* key, const char* code, uint8_t out[2]);
