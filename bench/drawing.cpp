// Benchmark of the drawing layer: a full play screen of frames and text, a band update, and the grid wipe.
#include <chrono>
#include <cstdio>

#include "display/graphics_setup.h"
#include "platform/graphics.h"

namespace {

struct Marco {
    int x, y, ancho, alto, bisel, borde, arribaizq, abajodcha, dentro;
};

// The frames of the play screen, windows before the panels around them.
constexpr Marco marcos[] = {
    {357, 28, 44, 86, 2, 1, 3, 15, 0},    {351, 26, 56, 96, 2, 1, 15, 3, 1},
    {417, 28, 44, 86, 2, 1, 3, 15, 0},    {411, 26, 56, 96, 2, 1, 15, 3, 1},
    {477, 28, 44, 86, 2, 1, 3, 15, 0},    {471, 26, 56, 96, 2, 1, 15, 3, 1},
    {185, 29, 133, 253, 6, 1, 3, 15, 0},  {168, 18, 168, 282, 6, 1, 15, 3, 1},
    {64, 24, 74, 78, 6, 1, 3, 15, 0},     {58, 18, 86, 90, 6, 1, 15, 3, 1},
    {66, 144, 74, 18, 6, 1, 3, 15, 0},    {60, 138, 86, 30, 6, 1, 15, 3, 1},
    {54, 216, 96, 78, 6, 4, 0, 12, 0},    {48, 186, 108, 114, 6, 4, 12, 0, 4},
};

struct Rotulo {
    int fuente, tam, color, x, y;
    const char* texto;
};

constexpr Rotulo rotulos[] = {
    {SMALL_FONT, 6, 14, 60, 0, " NEXT"},        {SMALL_FONT, 6, 14, 396, 0, "ZONE:"},
    {SMALL_FONT, 6, 14, 60, 120, "SPEED    "},  {SMALL_FONT, 6, 14, 60, 192, "LEVEL:"},
    {SMALL_FONT, 4, 14, 66, 228, "  HIGH:"},    {SMALL_FONT, 4, 14, 66, 246, "ELEVATOR:"},
    {SMALL_FONT, 4, 14, 66, 264, " FAILS  :"},  {TRIPLEX_FONT, 4, 15, 384, 120, "POINTS"},
    {TRIPLEX_FONT, 4, 15, 384, 180, "LINES"},   {TRIPLEX_FONT, 4, 15, 384, 240, "LEFT"},
    {TRIPLEX_FONT, 4, 4, 204, 294, "BONUS"},    {TRIPLEX_FONT, 4, 4, 228, 318, "X"},
};

// A counter's update: erase its band row by row, then draw the value.
void contador(int x1, int x2, int fila1, int fila2, int tx, int ty, const char* valor)
{
    setcolor(0);
    for (int y = fila1; y <= fila2; ++y) {
        line(x1, y, x2, y);
    }
    setcolor(7);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
    outtextxy(tx, ty, valor);
}

void contadores()
{
    contador(384, 576, 153, 176, 384, 144, "1234567");
    contador(384, 504, 213, 236, 384, 204, "345");
    contador(384, 504, 273, 296, 384, 264, "12");
    contador(252, 312, 327, 350, 252, 318, "3");
}

void pantallajuego()
{
    cleardevice();
    for (const Marco& m : marcos) {
        recuadro(m.x, m.y, m.ancho, m.alto, m.bisel, m.borde, m.arribaizq, m.abajodcha, m.dentro);
    }
    for (const Rotulo& r : rotulos) {
        setcolor(r.color);
        settextstyle(r.fuente, HORIZ_DIR, r.tam);
        outtextxy(r.x, r.y, r.texto);
    }
    contadores();
}

template <typename F>
double microsegundos(int veces, F trabajo)
{
    auto inicio = std::chrono::steady_clock::now();
    for (int i = 0; i < veces; ++i) {
        trabajo();
    }
    std::chrono::duration<double, std::micro> d = std::chrono::steady_clock::now() - inicio;
    return d.count() / veces;
}

} // namespace

int main()
{
    if (opengraph() != 0) {
        return 2;
    }
    const int veces = 200;
    double pantalla = microsegundos(veces, pantallajuego);
    double bandas = microsegundos(veces * 10, contadores);
    double borrado = microsegundos(veces, cls);
    double titulo = microsegundos(veces, [] {
        setcolor(12);
        settextstyle(GOTHIC_FONT, HORIZ_DIR, 10);
        outtextxy(60, 110, "ZALDOR");
    });
    std::printf("play screen (14 frames, 12 labels, 4 counters): %8.1f us\n", pantalla);
    std::printf("four counter updates (bands and digits):        %8.1f us\n", bandas);
    std::printf("grid wipe (840 lines, 21 passes):               %8.1f us\n", borrado);
    std::printf("gothic size 10 title text:                      %8.1f us\n", titulo);
    std::printf("frame time at 60 Hz:                            %8.1f us\n", 1e6 / 60);
    closegraph();
    return 0;
}
