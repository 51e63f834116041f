// PLACEHOLDER: to be replaced by its owner.
#include "game/lineas.h"
int16_t borralineas() { return 0; }
void reajuste() {}
