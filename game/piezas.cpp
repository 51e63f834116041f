// PLACEHOLDER: to be replaced by its owner.
#include "game/piezas.h"
uint8_t sacapieza() { return 0; }
void espejo(int16_t&, int8_t&) {}
const uint8_t nladrillos[NPIEZAS]{};
const uint8_t npos[NPIEZAS]{};
const uint8_t pcolor[NPIEZAS]{};
const int8_t coord[NPIEZAS][40]{};
