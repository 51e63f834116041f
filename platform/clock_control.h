// What the run harness and the other services set and ask of game time. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

constexpr int64_t NO_LIMIT = INT64_MAX;
// A scripted run stops this long after its script's last key: nobody is at
// the keyboard, and by then the game has surely settled into waiting for ever.
constexpr int64_t IDLE_STOP_MS = 600000;

// Game time 0, and the stop rules of a scripted run: it stops at until
// (NO_LIMIT for none), or IDLE_STOP_MS after the last key stamp given here
// and later by extend_stop_for_key. A live run passes scripted = false and
// runs until the player quits. ended_at (NO_LIMIT for none) is where the
// recorded run ended: the run stops as soon as game time would pass it, and
// ends with game time there, as the recorded one did.
void reset_clock(bool scripted, int64_t last_key_stamp, int64_t until, int64_t ended_at = NO_LIMIT);

// The game time at which the run will stop, NO_LIMIT for none.
int64_t scheduled_stop();

// A key queued during the run (by a pilot) moves the idle stop on, as a
// script that held it would have, never past until.
void extend_stop_for_key(int64_t stamp);

// Moves game time forward to t, telling the listener first. A time at or
// past the stop ends the run there (throws RunEnd{0}); so does, at game time
// as it is, a signal that asked for the end.
void advance_clock_to(int64_t t);

// Hears game time about to move on to t, or the run about to stop at t:
// the moments before t are over, and what was shown then stays as it is.
using ClockListener = void (*)(int64_t t);

// nullptr stops listening.
void listen_to_clock(ClockListener listener);

// The earliest of t and the stop: how long a device need sleep.
int64_t clamp_to_stop(int64_t t);
// Game time t would end the run.
bool reaches_stop(int64_t t);
