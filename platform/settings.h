// The player's settings: the key map and the sound, shown in the window's help and kept between runs of live play.
#pragma once
#include <cstdint>

// The key map a player starts with, in its order: rotate left, rotate
// right, right, left, down, sound, quit, mirror.
constexpr uint8_t DEFAULT_KEY_MAP[8] = {'5', '9', '6', '4', '2', 's', 'q', '8'};

struct PlayerSettings {
    // The eight keys in the key map's order: rotate left, rotate right,
    // right, left, down, sound, quit, mirror. An extended key is its scan
    // code with extended set.
    uint8_t keys[8];
    bool extended[8];
    bool sound_on;

    bool operator==(const PlayerSettings&) const = default;
};

// At start-up: true, with the settings saved by an earlier run, when this
// run keeps settings (live play in the window) and some were saved; or with
// the settings a replayed key script starts from.
bool saved_settings(PlayerSettings& settings);

// The player changed the keys or the sound: the device shows them from now
// on, and a run that keeps settings saves them.
void settings_changed(const PlayerSettings& settings);
