// The speaker through the audio device: tone changes queued on game time, played from the shared square wave. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// The device plays what the game played this long ago on the wall clock, so
// a change is always queued before the device needs it: the game may wake a
// frame late (16.7 ms), and a buffer of the device holds 11.6 ms. While a
// hold stops the clock, the device still plays out that last stretch (a
// silence queued as the hold began is heard) and then sustains what sounded
// when it began.
constexpr int64_t OUTPUT_DELAY_NS = 30000000;

// No hold: the mixer may run on as far as the clock says.
constexpr int64_t NO_SAMPLE_LIMIT = INT64_MAX;

// Opens the device; false (and silence from then on) when there is none.
bool open_audio();
void close_audio();
// The speaker changes to hz (0 silence) at game time t ms.
void audio_tone(int64_t t, uint32_t hz);

// The mixer itself, apart from the device: forget every queued change.
void reset_mixer();
// Queues a change at game sample `sample` (non-decreasing).
void queue_tone_change(int64_t sample, uint32_t hz);
// Fills n samples. target is the game sample the buffer should start at; the
// mixer follows it smoothly, jumping only when far off, and never passes
// limit (the game sample a hold stopped the clock at), where it sustains the
// tone then sounding. muted: the player paused, the speaker falls silent.
void mix(int16_t* out, int n, int64_t target, int64_t limit, bool muted);
// The game sample the next buffer starts at.
int64_t mixer_position();
