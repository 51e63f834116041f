// The window's and the page's clock: game time is the wall time since the start, less every stretch the game was held. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// Why the clock is held; several may hold it at once.
constexpr uint8_t HELD_BY_PAUSE = 1;      // the player paused
constexpr uint8_t HELD_BY_FOCUS = 2;      // the window or page lost the focus, or is hidden
constexpr uint8_t HELD_BY_PRESENTING = 4; // the wipe's passes are being shown one by one
constexpr uint8_t HELD_BY_HELP = 8;       // the player reads the window's help

// The clock counts in ns.
constexpr int64_t NS_PER_MS = 1000000;

// Monotonic wall time in ns.
int64_t wall_ns();

// Starts game time at 0 now, with nothing holding it.
void start_held_clock();
// Game time in ns; stands still while something holds it.
int64_t held_clock_ns();
// Game time in ns at an earlier wall time (at most a few holds ago): what
// the game played then, for a sound that follows a moment behind.
int64_t held_clock_ns_at(int64_t wall);
// The wall time at which game time reaches ns, were nothing to hold it from now on.
int64_t wall_deadline_ns(int64_t game_ns);

void hold_clock(uint8_t reason);
void release_clock(uint8_t reason);
// The reasons holding the clock now.
uint8_t clock_holds();
