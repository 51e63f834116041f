// PLACEHOLDER: to be replaced by its owner.
#include "display/pantalla.h"
void pantalla1() {}
void pintascore() {}
void pintabonus() {}
void pintalines() {}
void pintalinestogo() {}
void pintaround() {}
void pintalevel() {}
void pintaheight() {}
void pintaautolift() {}
void pintaautofaulties() {}
void pintaspeed() {}
void pintafaulties(int8_t) {}
void pintanumeros() {}
