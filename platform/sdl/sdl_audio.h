// The speaker through the audio device: tone changes queued on game time and
// played from the shared square-wave generator. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// What the device plays while game time is held.
enum class MixerPace : uint8_t {
    RUNNING, // game time runs: changes take effect at their samples
    HELD,    // held for a moment (the wipe): the tone sounds on, unchanged
    SILENT,  // paused: the speaker falls silent until play resumes
};

// Output sits this many samples behind game time, so a change is always
// queued before the device needs it: a wait may end 10 ms late, and a buffer
// of the device holds 12 ms.
constexpr int64_t OUTPUT_DELAY = 1147; // 26 ms

// Opens the device; false (and silence from then on) when there is none.
bool open_audio();
void close_audio();
// The speaker changes to hz (0 silence) at game time t ms.
void audio_tone(int64_t t, uint32_t hz);

// The mixer itself, apart from the device: forget every queued change.
void reset_mixer();
// Queues a change at game sample `sample` (non-decreasing).
void queue_tone_change(int64_t sample, uint32_t hz);
// Fills n samples. target is the game sample the buffer should start at;
// the mixer follows it smoothly, jumping only when far off.
void mix(int16_t* out, int n, int64_t target, MixerPace pace);
// The game sample the next buffer starts at.
int64_t mixer_position();
