// PLACEHOLDER: to be replaced by its owner.
#include "platform/console.h"
void limpiaconsola() {}
void escribe(const char*, ...) {}
