// PLACEHOLDER: to be replaced by its owner.
#include "platform/sesion.h"
bool abrepantalla() { return true; }
void cierrapantalla() {}
void pantallacambiada() {}
void presentapase() {}
