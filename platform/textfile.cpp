// PLACEHOLDER: to be replaced by its owner.
#include "platform/textfile.h"
bool abretexto(const char*) { return false; }
int leepieza(char*, int) { return 0; }
int leebloque(uint8_t*, int) { return 0; }
void cierratexto() {}
