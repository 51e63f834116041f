// PLACEHOLDER: to be replaced by its owner.
#include "frontend/gameover.h"
uint8_t gameover() { return 0; }
