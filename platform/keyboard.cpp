// PLACEHOLDER: to be replaced by its owner.
#include "platform/keyboard.h"
bool hayteclas() { return false; }
uint8_t leetecla() { return 0; }
void descartateclas() {}
