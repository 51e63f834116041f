// PLACEHOLDER: to be replaced by its owner.
#include "game/eventos.h"
void eventolevel() {}
void eventopiece(int16_t, int8_t, int8_t, int8_t, int16_t) {}
void eventolevelend(uint8_t, int16_t) {}
void eventoover(const char*) {}
void eventomenu(int16_t) {}
void eventokeys() {}
void eventorecords() {}
void eventoquit() {}
