// PLACEHOLDER: to be replaced by its owner.
#include "game/elevador.h"
void autolift() {}
