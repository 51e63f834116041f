// What a run asks of the window backend (SDL). Only platform/ includes this.
#pragma once
#include <cstdint>

namespace ventana {

// Opens the window and the audio device. An audio device that fails to open
// leaves the game silent. False when there is no display.
bool abre();
void cierra();

// Milliseconds of wall time since abre(), less the time spent paused or
// presenting the wipe's passes: the game time the wall clock says.
int64_t reloj();

// Sleeps until reloj() reaches t (returns at once when it already has),
// presenting frames and handling window events meanwhile. Throws RunEnd{0}
// when the window is closed.
void duermehasta(int64_t t);

// Sleeps until a key press arrives or about one frame passes, handling events.
void esperaevento();

// Takes up to max bytes typed since the last call, in order (an extended
// key gives 0 and its scan code). Ignored keys (a replay) are never given.
int recogeteclas(uint8_t* destino, int max);

// While true, the player's keys are dropped (a key script replays).
void ignorateclas(bool si);

// Presents the shown page now; the wall time it takes moves the clock's anchor.
void refresca();

// The speaker changes to hz (0 silence) at game time t.
void tono(int64_t t, uint32_t hz);

}
