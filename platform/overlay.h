// What a device draws over the shown page, never into it: the pause sign, the help, the first start's hint. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings.h"

enum class Overlay : uint8_t {
    NONE,
    PAUSED,     // the player paused
    FOCUS_LOST, // the window lost the focus, which holds the game too
    HELP,       // the keys of play, of the menu and of the window
    HINT,       // at the first start: how to play and where the help is
    NOT_SAVED,  // one line: a change of the settings could not be saved
};

// Draws the overlay on a copy of the shown page (640x350 colour numbers);
// the help lists the keys of these settings.
void draw_overlay(uint8_t* pixels, Overlay overlay, const PlayerSettings& settings);

// The name of a key of the settings as the help shows it ("4", "space", "left").
const char* key_label(uint8_t key, bool extended);

// The help's notes under the key list: that the arrows play too while the
// keys are the defaults, and for each key bound to more than one action
// what it does (twice: such a note, drawn as a warning).
struct HelpNote {
    std::string text;
    bool twice;
};
std::vector<HelpNote> help_notes(const PlayerSettings& settings);
