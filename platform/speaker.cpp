// PLACEHOLDER: to be replaced by its owner.
#include "platform/speaker.h"
void pitido(uint16_t) {}
void silencio() {}
