// PLACEHOLDER: to be replaced by its owner.
#include "game/pozo.h"
int16_t chocapieza(int16_t, int16_t, int16_t, int16_t) { return 0; }
int8_t matriz[20][10]{};
