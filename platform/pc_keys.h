// The PC keyboard's named keys: the bytes each gives the game, and what key scripts, the browser and SDL call it. Private to the platform: the game never includes it.
//
// Plain strings, so every device and the run harness share the one table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

struct PcKey {
    const char* script_name;  // in key scripts and recordings
    const char* browser_name; // the browser's KeyboardEvent.key
    const char* sdl_name;     // SDL_GetKeyName's; nullptr: the window takes the key from its text
    bool extended;            // gives 0 and then code as its scan code
    uint8_t code;
};

// Every named key, in the order key scripts list them.
std::span<const PcKey> pc_keys();

// The key with that name in key scripts (length characters, not
// terminated), in the browser or in SDL; nullptr when none has it.
const PcKey* pc_key_from_script_name(const char* name, size_t length);
const PcKey* pc_key_from_browser_name(const char* name);
const PcKey* pc_key_from_sdl_name(const char* name);

// The named key that gives the single byte b, or 0 and scan; nullptr when none.
const PcKey* pc_key_of_byte(uint8_t b);
const PcKey* pc_key_of_extended(uint8_t scan);

// Stores the key's bytes in out: 1, or 2 for an extended key (0 and its scan code).
int pc_key_bytes(const PcKey& key, uint8_t out[2]);
