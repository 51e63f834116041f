// The start level of the run, set by the harness from --level. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// 0 for none. from_script: given by the key script's level line, not --level.
void choose_start_level(uint8_t level, bool from_script);
