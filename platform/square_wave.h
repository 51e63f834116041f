// The speaker's square wave, one generator for the WAV file and the audio
// device alike: 44100 samples a second, +-8192, phase kept across changes.
#pragma once
#include <cstdint>

constexpr int MUESTRASPORSEGUNDO = 44100;
constexpr int16_t AMPLITUD = 8192;

// Number of the sample at game time t ms: t x 44.1, rounded down.
inline int64_t muestradetiempo(int64_t t)
{
    return t * 441 / 10;
}

struct Onda {
    uint32_t hz = 0;     // 0 while silent
    uint32_t fase = 0;   // in 1/44100 of a cycle, so the phase is exact

    void cambia(uint32_t nuevo)
    {
        if (hz == 0) {
            fase = 0;    // a tone that starts from silence starts at phase 0
        }
        hz = nuevo;
    }

    int16_t muestra()
    {
        if (hz == 0) {
            return 0;
        }
        int16_t v = fase < MUESTRASPORSEGUNDO / 2 ? AMPLITUD : -AMPLITUD;
        fase = static_cast<uint32_t>((fase + static_cast<uint64_t>(hz)) % MUESTRASPORSEGUNDO);
        return v;
    }
};
