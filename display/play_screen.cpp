// The play screen: its frames and labels, the status counters, the speed gauge.
#include "display/play_screen.h"

#include "display/graphics_setup.h"
#include "game/state.h"
#include "platform/graphics.h"

namespace {

// A status counter is updated in place: its band is wiped row by row with
// one-pixel lines in the colour beneath it, then its text is written.
struct CounterText {
    int font;
    int size;
    int colour;
    int x;
    int y;
};

struct CounterBand {
    int left;
    int right;
    int top;
    int bottom;
    int colour = 0; // beneath the counter
};

void wipe(const CounterText& text, const CounterBand& band)
{
    settextstyle(text.font, HORIZ_DIR, text.size);
    setcolor(band.colour);
    for (int row = band.top; row <= band.bottom; row++) {
        line(band.left, row, band.right, row);
    }
    setcolor(text.colour);
}

void paint_counter(const CounterText& text, const CounterBand& band, const char* label)
{
    wipe(text, band);
    outtextxy(text.x, text.y, label);
}

void paint_number(const CounterText& text, const CounterBand& band, uint32_t value)
{
    wipe(text, band);
    write_number(text.x, text.y, value);
}

const char* on_off_label(uint8_t flag)
{
    return flag == 1 ? "ON" : "OFF";
}

} // namespace

void pantalla1()
{
    // Each panel is drawn after the window it holds, so the panel's inside
    // fill stops at the window's border and only colours the margin.
    const int u = e / 3;
    for (int s = 0; s < 3; s++) {
        recuadro(89 * u + u / 2 + 15 * u * s - 1, 7 * u, 11 * u, 21 * u + u / 2, u / 2, 1, 3, 15, 0);
        recuadro(88 * u + 15 * u * s - 1, 6 * u + u / 2, 14 * u, 24 * u, u / 2, 1, 15, 3, 1);
    }
    const int m = e / 2;
    recuadro(15 * e + m - 1, 2 * e + m - 1, 11 * e + 1, 21 * e + 1, m, 1, 3, 15, 0);
    recuadro(14 * e, e + m, 14 * e, 23 * e + m, m, 1, 15, 3, 1);
    recuadro(5 * e + m - 2, 2 * e, 6 * e + 2, 6 * e + m, m, 1, 3, 15, 0);
    recuadro(5 * e - 2, e + m, 7 * e + 2, 7 * e + m, m, 1, 15, 3, 1);
    recuadro(5 * e + m, 12 * e, 6 * e + 2, e + m, m, 1, 3, 15, 0);
    recuadro(5 * e, 11 * e + m, 7 * e + 2, 2 * e + m, m, 1, 15, 3, 1);
    recuadro(4 * e + m, 18 * e, 8 * e, 6 * e + m, m, 4, 0, 12, 0);
    recuadro(4 * e, 15 * e + m, 9 * e, 9 * e + m, m, 4, 12, 0, 4);

    setcolor(14);
    settextstyle(SMALL_FONT, HORIZ_DIR, e / 2);
    outtextxy(5 * e, 0, " NEXT");
    outtextxy(33 * e, 0, "ZONE:");
    outtextxy(5 * e, 10 * e, "SPEED    ");
    outtextxy(5 * e, 16 * e, "LEVEL:");
    settextstyle(SMALL_FONT, HORIZ_DIR, e / 3);
    outtextxy(5 * e + e / 2, 19 * e, "  HIGH:");
    outtextxy(5 * e + e / 2, 20 * e + e / 2, "ELEVATOR:");
    outtextxy(5 * e + e / 2, 22 * e, " FAILS  :");
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, e / 3);
    setcolor(15);
    outtextxy(32 * e, 10 * e, "POINTS");
    outtextxy(32 * e, 15 * e, "LINES");
    outtextxy(32 * e, 20 * e, "LEFT");
    setcolor(4);
    outtextxy(17 * e, 25 * e - e / 2, "BONUS");
    outtextxy(19 * e, 27 * e - e / 2, "X");
}

void pintascore()
{
    paint_number({.font = TRIPLEX_FONT, .size = e / 3, .colour = 7, .x = 32 * e, .y = 12 * e},
                 {.left = 32 * e, .right = 48 * e, .top = 13 * e - 3, .bottom = 15 * e - 4}, score);
}

void pintalines()
{
    paint_number({.font = TRIPLEX_FONT, .size = e / 3, .colour = 7, .x = 32 * e, .y = 17 * e},
                 {.left = 32 * e, .right = 42 * e, .top = 18 * e - 3, .bottom = 20 * e - 4}, lines);
}

void pintalinestogo()
{
    paint_number({.font = TRIPLEX_FONT, .size = e / 3, .colour = 7, .x = 32 * e, .y = 22 * e},
                 {.left = 32 * e, .right = 42 * e, .top = 23 * e - 3, .bottom = 25 * e - 4}, linestogo);
}

void pintabonus()
{
    // The band's last row falls one below the screen and is clipped.
    paint_number({.font = TRIPLEX_FONT, .size = e / 3, .colour = 7, .x = 21 * e, .y = 27 * e - e / 2},
                 {.left = 21 * e, .right = 26 * e, .top = 28 * e - e / 2 - 3, .bottom = 30 * e - e / 2 - 4}, bonus);
}

void pintaround()
{
    paint_number({.font = SMALL_FONT, .size = e / 2, .colour = 14, .x = 37 * e, .y = 0},
                 {.left = 37 * e, .right = 37 * e + 30, .top = e - 7, .bottom = e + 4}, round_counter);
}

void pintalevel()
{
    // The level number sits on the status panel's red strip: wiped in red.
    paint_number({.font = SMALL_FONT, .size = e / 2, .colour = 15, .x = 10 * e, .y = 16 * e},
                 {.left = 10 * e, .right = 10 * e + 27, .top = 17 * e - 7, .bottom = 17 * e + 4, .colour = 4}, level);
}

void pintaheight()
{
    paint_number({.font = SMALL_FONT, .size = e / 3, .colour = 14, .x = 9 * e, .y = 19 * e},
                 {.left = 9 * e, .right = 9 * e + 10, .top = 20 * e - 9, .bottom = 20 * e - 2}, height);
}

void pintaautolift()
{
    paint_counter({.font = SMALL_FONT, .size = e / 3, .colour = 14, .x = 10 * e, .y = 20 * e + e / 2},
                  {.left = 10 * e, .right = 10 * e + 20, .top = 21 * e - 3, .bottom = 21 * e + 4}, on_off_label(lift));
}

void pintaautofaulties()
{
    paint_counter({.font = SMALL_FONT, .size = e / 3, .colour = 14, .x = 10 * e, .y = 22 * e},
                  {.left = 10 * e, .right = 10 * e + 20, .top = 22 * e + 3, .bottom = 22 * e + 10},
                  on_off_label(faulties));
}

void pintaspeed()
{
    setcolor(0);
    for (int row = 13 * e - 5; row <= 13 * e - 1; row++) {
        line(6 * e + 1, row, 11 * e + 1, row);
    }
    // The value is kept within the gauge's scale for everyone, not just here.
    if (speed < 0) {
        speed = 0;
    }
    if (speed > 600) {
        speed = 600;
    }
    setcolor(2);
    for (int row = 13 * e - 5; row <= 13 * e - 1; row++) {
        line(6 * e + 1, row, 6 * e + 1 + speed / 10, row);
    }
}

void pintafaulties(int8_t colour)
{
    // Hidden by drawing the same strokes in black: nothing else is there.
    setcolor(colour);
    settextstyle(SMALL_FONT, HORIZ_DIR, e / 3);
    outtextxy(6 * e + 1, 3 * e - e / 2, "DEFECTS   ");
}

void pintanumeros()
{
    pintascore();
    pintaspeed();
    pintalines();
    pintalinestogo();
    pintalevel();
    pintaheight();
    pintaautolift();
    pintaautofaulties();
    pintaround();
    pintabonus();
}
