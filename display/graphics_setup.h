// Opening graphics, the bevelled frame, the grid wipe, and numbers written on the screen.
#pragma once
#include <cstdint>

// 0 when the display is open; -1 after printing its message.
int16_t opengraph();

void recuadro(int16_t x, int16_t y, int16_t box_width, int16_t box_height, int16_t bevel, int16_t border_colour,
              int16_t top_left_colour, int16_t bottom_right_colour, int16_t inside_colour);

void cls();

// Writes value in decimal at x, y in the current text style and colour.
void write_number(int x, int y, uint32_t value);
