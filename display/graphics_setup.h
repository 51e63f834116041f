// Opening graphics, the bevelled frame and the grid wipe.
#pragma once
#include <cstdint>

// 0 when the display is open; -1 after printing its message.
int16_t opengraph();

void recuadro(int16_t x, int16_t y, int16_t ancho, int16_t alto, int16_t bisel,
              int16_t borde, int16_t arribaizq, int16_t abajodcha, int16_t dentro);

void cls();
