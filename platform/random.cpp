// PLACEHOLDER: to be replaced by its owner.
#include "platform/random.h"
void siembrainicial() {}
void siembra(uint16_t) {}
int16_t azar() { return 0; }
