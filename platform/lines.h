// Lines on a 640x350 buffer of colour numbers, for the drawing layer and the overlays. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// Bresenham from (x1, y1) to (x2, y2), both ends drawn, each pixel clipped
// to the screen on its own.
void draw_line_on(uint8_t* pixels, int x1, int y1, int x2, int y2, int colour);
