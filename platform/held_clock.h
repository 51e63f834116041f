// The window's clock: wall time since the window opened, less the stretches the game is held.
// Only platform/ includes this.
#pragma once
#include <cstdint>

namespace ventana {

// Why the clock is held; several may hold it at once.
constexpr uint8_t PARADAPAUSA = 1;       // the Pause key
constexpr uint8_t PARADAFOCO = 2;        // the window lost the focus
constexpr uint8_t PARADAPRESENTA = 4;    // the wipe's passes are being shown

// Monotonic wall time in ns.
int64_t ahorans();
// Sleeps until the monotonic clock reaches ns (an absolute deadline).
void duermehastans(int64_t ns);

// Starts game time at 0 now, with nothing holding it.
void arrancareloj();
// Game time in ns; stands still while something holds it.
int64_t relojns();
// The wall time at which game time reaches ns, were nothing to hold it from now on.
int64_t murodetiempo(int64_t ns);

void detienereloj(uint8_t razon);
void sueltareloj(uint8_t razon);
// The reasons holding the clock now.
uint8_t paradas();

}
