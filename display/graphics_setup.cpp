// Opening graphics, the bevelled frame and the grid wipe.
#include "display/graphics_setup.h"

#include "platform/console.h"
#include "platform/graphics.h"

int16_t opengraph()
{
    // The driver and the three fonts are built into the drawing layer, so
    // there is nothing to register before opening.
    int driver = VGA;
    int modo = 1;
    initgraph(&driver, &modo, "");
    if (graphresult() == 0) {
        return 0;
    }
    driver = EGA;
    modo = 1;
    initgraph(&driver, &modo, "");
    if (graphresult() == 0) {
        return 0;
    }
    console_print("\rERROR: Necesita tarjeta gráfica EGA o VGA.\n");
    return -1;
}

void recuadro(int16_t x, int16_t y, int16_t ancho, int16_t alto, int16_t bisel,
              int16_t borde, int16_t arribaizq, int16_t abajodcha, int16_t dentro)
{
    int xx = x + ancho;
    int yy = y + alto;
    setcolor(borde);
    rectangle(x, y, xx, yy);
    rectangle(x + bisel, y + bisel, xx - bisel, yy - bisel);
    // The corner lines cut the bevel into four strips, so each pair of
    // strips takes its own colour.
    line(x, y, x + bisel, y + bisel);
    line(xx, y, xx - bisel, y + bisel);
    line(x, yy, x + bisel, yy - bisel);
    line(xx, yy, xx - bisel, yy - bisel);
    setfillstyle(SOLID_FILL, arribaizq);
    floodfill(x + 2, y + 1, borde);
    floodfill(x + 1, y + 2, borde);
    setfillstyle(SOLID_FILL, abajodcha);
    floodfill(xx - 2, yy - 1, borde);
    floodfill(xx - 1, yy - 2, borde);
    setfillstyle(SOLID_FILL, dentro);
    floodfill(x + bisel + 1, y + bisel + 1, borde);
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
