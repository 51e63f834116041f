// Opening graphics, the bevelled frame, the grid wipe, and numbers written on the screen.
#include "display/graphics_setup.h"

#include <cinttypes>
#include <cstdio>

#include "platform/console.h"
#include "platform/graphics.h"

int16_t opengraph()
{
    // The driver and the three fonts are built into the drawing layer, so
    // there is nothing to register before opening.
    int driver = VGA;
    int mode = 1;
    initgraph(&driver, &mode, "");
    if (graphresult() == 0) {
        return 0;
    }
    driver = EGA;
    mode = 1;
    initgraph(&driver, &mode, "");
    if (graphresult() == 0) {
        return 0;
    }
    console_print("\rERROR: Necesita tarjeta gráfica EGA o VGA.\n");
    return -1;
}

void recuadro(int16_t x, int16_t y, int16_t box_width, int16_t box_height, int16_t bevel, int16_t border_colour,
              int16_t top_left_colour, int16_t bottom_right_colour, int16_t inside_colour)
{
    int xx = x + box_width;
    int yy = y + box_height;
    setcolor(border_colour);
    rectangle(x, y, xx, yy);
    rectangle(x + bevel, y + bevel, xx - bevel, yy - bevel);
    // The corner lines cut the bevel into four strips, so each pair of
    // strips takes its own colour.
    line(x, y, x + bevel, y + bevel);
    line(xx, y, xx - bevel, y + bevel);
    line(x, yy, x + bevel, yy - bevel);
    line(xx, yy, xx - bevel, yy - bevel);
    setfillstyle(SOLID_FILL, top_left_colour);
    floodfill(x + 2, y + 1, border_colour);
    floodfill(x + 1, y + 2, border_colour);
    setfillstyle(SOLID_FILL, bottom_right_colour);
    floodfill(xx - 2, yy - 1, border_colour);
    floodfill(xx - 1, yy - 2, border_colour);
    setfillstyle(SOLID_FILL, inside_colour);
    floodfill(x + bevel + 1, y + bevel + 1, border_colour);
}

void cls()
{
    setcolor(0);
    for (int g = 0; g <= 20; ++g) {
        for (int f = 20; f <= 380; f += 40) {
            line(0, f + g, 639, f + g);
            line(f + g, 0, f + g, 479);
            line(0, f - g, 639, f - g);
            line(f - g, 0, f - g, 479);
        }
        // Each pass is shown on its own so the wipe is seen growing.
        show_page_now();
    }
}

void write_number(int x, int y, uint32_t value)
{
    char text[12];
    std::snprintf(text, sizeof text, "%" PRIu32, value);
    outtextxy(x, y, text);
}
