// The level a designer asked the first game to start at (--level): the game plays it at once, with no menu first.
#pragma once
#include <cstdint>

// 0 when the run starts from the menu as usual.
uint8_t start_level();

// Once the level file is read: a start level beyond the closing level ends
// the run with a one-line error and status 64.
void check_start_level(uint8_t closing_level);
