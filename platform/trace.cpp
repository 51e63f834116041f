// PLACEHOLDER: to be replaced by its owner.
#include "platform/trace.h"
bool trazando() { return false; }
void traza(const char*, const char*) {}
