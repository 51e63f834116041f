// The start level of the run, set by the harness from --level. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// 0 for none.
void choose_start_level(uint8_t level);
