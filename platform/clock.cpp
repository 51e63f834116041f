// PLACEHOLDER: to be replaced by its owner.
#include "platform/clock.h"
void espera(uint16_t) {}
int64_t tiempojuego() { return 0; }
