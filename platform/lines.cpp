// Lines on a 640x350 buffer of colour numbers: the one line drawer of the drawing layer and of the window's overlays.
#include "platform/lines.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/graphics.h"

namespace {

void horizontal_span(uint8_t* pixels, int x1, int x2, int y, int c)
{
    if (y < 0 || y >= SCREEN_HEIGHT) {
        return;
    }
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (x1 < 0) {
        x1 = 0;
    }
    if (x2 >= SCREEN_WIDTH) {
        x2 = SCREEN_WIDTH - 1;
    }
    if (x1 <= x2) {
        std::memset(pixels + y * SCREEN_WIDTH + x1, c, static_cast<size_t>(x2 - x1 + 1));
    }
}

void vertical_span(uint8_t* pixels, int x, int y1, int y2, int c)
{
    if (x < 0 || x >= SCREEN_WIDTH) {
        return;
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    if (y1 < 0) {
        y1 = 0;
    }
    if (y2 >= SCREEN_HEIGHT) {
        y2 = SCREEN_HEIGHT - 1;
    }
    uint8_t* p = pixels + y1 * SCREEN_WIDTH + x;
    for (int y = y1; y <= y2; ++y, p += SCREEN_WIDTH) {
        *p = static_cast<uint8_t>(c);
    }
}

} // namespace

// Bresenham over the whole line, each pixel clipped on its own, so a line
// partly off the screen keeps exactly the pixels it would have on it.
void draw_line_on(uint8_t* pixels, int x1, int y1, int x2, int y2, int c)
{
    if (y1 == y2) {
        horizontal_span(pixels, x1, x2, y1, c);
        return;
    }
    if (x1 == x2) {
        vertical_span(pixels, x1, y1, y2, c);
        return;
    }
    int dx = std::abs(x2 - x1);
    int dy = -std::abs(y2 - y1);
    int step_x = x1 < x2 ? 1 : -1;
    int step_y = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        if (x1 >= 0 && x1 < SCREEN_WIDTH && y1 >= 0 && y1 < SCREEN_HEIGHT) {
            pixels[y1 * SCREEN_WIDTH + x1] = static_cast<uint8_t>(c);
        }
        if (x1 == x2 && y1 == y2) {
            break;
        }
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y1 += step_y;
        }
    }
}
