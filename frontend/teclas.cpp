// PLACEHOLDER: to be replaced by its owner.
#include "frontend/teclas.h"
void definekeys() {}
