// The names key scripts, recordings and the settings file give key bytes, both ways. Private to the platform: the game never includes it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One key token: a name, a single character or 0xNN. Returns the number of
// bytes (1 or 2, an extended key gives 0 and its scan code), 0 when unknown.
int key_bytes_from_token(const char* token, size_t length, uint8_t out[2]);

// The token for one byte in a script ("space", "K", "0x07"...).
std::string script_name_of_byte(uint8_t b);

// The name of an extended key by its scan code, or nullptr.
const char* script_name_of_extended(uint8_t scan);

// A key of the key map as a script would write it: an extended key without
// a name of its own is "0x00 0xNN", its two bytes.
std::string key_name(uint8_t key, bool extended);
