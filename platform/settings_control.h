// Where the player's settings are kept, set by the run harness; and what the devices read of them. Private to the platform: the game never includes it.
#pragma once
#include <string>

#include "platform/settings.h"

// The settings file of this run, or "" when the run keeps none (headless,
// a replay, a check, --defaults, the browser). Also forgets what an earlier
// run in this process reported.
void keep_settings_in(const std::string& path);

// A run that keeps no settings file starts with these instead of the
// defaults: a key script's keys and sound lines. Set after keep_settings_in.
void start_settings_from_script(const PlayerSettings& settings);

// The settings this run started with: saved, from its script, or the defaults.
const PlayerSettings& start_settings();

// This run keeps settings in a file that did not exist when it started: the
// player's first start.
bool settings_file_is_new();
// The first start has been seen (its hint shown): the file is written with
// the settings as they stand, so the next start is no first one.
void remember_first_start();

// How many times this run failed to save the player's changes, and why it
// failed last ("" when it never did): the device tells the player.
int failed_settings_saves();
const char* last_settings_save_failure();

// The settings the game runs with now: the defaults until it reports others.
const PlayerSettings& current_settings();

// The file's text for these settings, and the settings a text gives: false
// with one message per bad line ("line N: why; ignored") in complaints; bad
// lines leave the defaults. A key bound to two actions refuses the key map
// whole, with one message ("key map: why"), and leaves the default keys.
std::string settings_text(const PlayerSettings& settings);
bool parse_settings(const std::string& text, PlayerSettings& settings, std::string& complaints);

PlayerSettings default_settings();

// $XDG_CONFIG_HOME/zaldor/settings, or ~/.config/zaldor/settings; "" when neither can be found.
std::string user_settings_path();
