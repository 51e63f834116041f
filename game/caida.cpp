// PLACEHOLDER: to be replaced by its owner.
#include "game/caida.h"
int16_t caeunapieza() { return 0; }
