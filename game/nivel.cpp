// PLACEHOLDER: to be replaced by its owner.
#include "game/nivel.h"
void datosdenivel() {}
int16_t game() { return 0; }
