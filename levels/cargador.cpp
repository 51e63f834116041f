// PLACEHOLDER: to be replaced by its owner.
#include "levels/cargador.h"
int16_t cargador() { return 0; }
