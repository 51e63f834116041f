// PLACEHOLDER: to be replaced by its owner.
#include "display/celdas.h"
// Every function here ignores its arguments and returns at once, so a call paints nothing and
// changes no state.
void pintaladrillo(int16_t, int16_t, int16_t) {}
void borraladrillo(int16_t, int16_t) {}
void ladrillo(int16_t, int16_t, int16_t, int16_t) {}
void ladrillonegro(int16_t, int16_t, int16_t) {}
void pintapieza(int16_t, int16_t, int16_t, int16_t) {}
void borrapieza(int16_t, int16_t, int16_t, int16_t) {}
void pintapeqzaldor(int16_t) {}
void pintazaldor() {}
void pintanextlevels() {}
