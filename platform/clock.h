// Game time and the millisecond wait: the only clock the game may read.
#pragma once
#include <cstdint>

// Waits n ms of game time. Headless runs add n at once; a window sleeps to
// an absolute deadline, so drawing costs never add up to drift.
void wait_ms(uint16_t ms);

// Current game time in ms since start; only traces read it.
int64_t game_time();
