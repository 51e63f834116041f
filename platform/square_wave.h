// The speaker's square wave for the WAV file and the audio device alike: 44100 samples a second, +-8192.
//
// The phase is kept across changes of frequency.
#pragma once
#include <cstdint>

constexpr int SAMPLES_PER_SECOND = 44100;
constexpr int16_t AMPLITUDE = 8192;

// Number of the sample at game time t ms: t x 44.1, rounded down.
inline int64_t sample_at(int64_t t)
{
    return t * 441 / 10;
}

struct SquareWave {
    uint32_t hz = 0;    // 0 while silent
    uint32_t phase = 0; // in 1/44100 of a cycle, so the phase is exact

    void change(uint32_t new_hz)
    {
        if (hz == 0) {
            phase = 0; // a tone that starts from silence starts at phase 0
        }
        hz = new_hz;
    }

    int16_t next_sample()
    {
        if (hz == 0) {
            return 0;
        }
        const int16_t v = phase < SAMPLES_PER_SECOND / 2 ? AMPLITUDE : -AMPLITUDE;
        phase = static_cast<uint32_t>((phase + static_cast<uint64_t>(hz)) % SAMPLES_PER_SECOND);
        return v;
    }
};
