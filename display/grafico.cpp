// PLACEHOLDER: to be replaced by its owner.
#include "display/grafico.h"
int16_t opengraph() { return 0; }
void recuadro(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void cls() {}
