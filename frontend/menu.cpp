// PLACEHOLDER: to be replaced by its owner.
#include "frontend/menu.h"
void presentacion() {}
int16_t menu() { return 0; }
int16_t teclado() { return 0; }
