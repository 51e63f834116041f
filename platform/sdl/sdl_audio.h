// The speaker through the audio device: tone changes queued on game time and
// played from the shared square-wave generator. Only platform/ includes this.
#pragma once
#include <cstdint>

namespace ventana {

// What the device plays while game time is held.
enum class Marcha : uint8_t {
    sigue,      // game time runs: changes take effect at their samples
    retenida,   // held for a moment (the wipe): the tone sounds on, unchanged
    callada,    // paused: the speaker falls silent until play resumes
};

// Output sits this many samples behind game time, so a change is always
// queued before the device needs it: a wait may end 10 ms late, and a buffer
// of the device holds 12 ms.
constexpr int64_t RETRASO = 1147;    // 26 ms

// Opens the device; false (and silence from then on) when there is none.
bool abresonido();
void cierrasonido();
// The speaker changes to hz (0 silence) at game time t ms.
void tonoensonido(int64_t t, uint32_t hz);

// The mixer itself, apart from the device: forget every queued change.
void reiniciamezcla();
// Queues a change at game sample muestra (non-decreasing).
void anotacambio(int64_t muestra, uint32_t hz);
// Fills n samples. objetivo is the game sample the buffer should start at;
// the mixer follows it smoothly, jumping only when far off.
void mezcla(int16_t* salida, int n, int64_t objetivo, Marcha marcha);
// The game sample the next buffer starts at.
int64_t posicionmezcla();

}
