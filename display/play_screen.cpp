// The play screen: its frames and labels, the status counters, the speed gauge.
#include "display/play_screen.h"

#include <cinttypes>
#include <cstdio>

#include "display/graphics_setup.h"
#include "game/state.h"
#include "platform/graphics.h"

namespace {

// A counter is updated in place: its band is wiped row by row with
// one-pixel lines in the colour beneath it, then the value is written.
void paint_counter(int font, int size, int text_color, int tx, int ty, int wipe_color, int left, int right, int top,
                   int bottom, const char* text)
{
    settextstyle(font, HORIZ_DIR, size);
    setcolor(wipe_color);
    for (int row = top; row <= bottom; row++) {
        line(left, row, right, row);
    }
    setcolor(text_color);
    outtextxy(tx, ty, text);
}

void paint_number(int font, int size, int text_color, int tx, int ty, int wipe_color, int left, int right, int top,
                  int bottom, uint32_t value)
{
    char text[12];
    std::snprintf(text, sizeof text, "%" PRIu32, value);
    paint_counter(font, size, text_color, tx, ty, wipe_color, left, right, top, bottom, text);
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
    paint_number(TRIPLEX_FONT, e / 3, 7, 32 * e, 12 * e, 0, 32 * e, 48 * e, 13 * e - 3, 15 * e - 4, score);
}

void pintalines()
{
    paint_number(TRIPLEX_FONT, e / 3, 7, 32 * e, 17 * e, 0, 32 * e, 42 * e, 18 * e - 3, 20 * e - 4, lines);
}

void pintalinestogo()
{
    paint_number(TRIPLEX_FONT, e / 3, 7, 32 * e, 22 * e, 0, 32 * e, 42 * e, 23 * e - 3, 25 * e - 4, linestogo);
}

void pintabonus()
{
    // The band's last row falls one below the screen and is clipped.
    paint_number(TRIPLEX_FONT, e / 3, 7, 21 * e, 27 * e - e / 2, 0, 21 * e, 26 * e, 28 * e - e / 2 - 3,
                 30 * e - e / 2 - 4, bonus);
}

void pintaround()
{
    paint_number(SMALL_FONT, e / 2, 14, 37 * e, 0, 0, 37 * e, 37 * e + 30, e - 7, e + 4, round_counter);
}

void pintalevel()
{
    // The level number sits on the status panel's red strip: wiped in red.
    paint_number(SMALL_FONT, e / 2, 15, 10 * e, 16 * e, 4, 10 * e, 10 * e + 27, 17 * e - 7, 17 * e + 4, level);
}

void pintaheight()
{
    paint_number(SMALL_FONT, e / 3, 14, 9 * e, 19 * e, 0, 9 * e, 9 * e + 10, 20 * e - 9, 20 * e - 2, height);
}

void pintaautolift()
{
    paint_counter(SMALL_FONT, e / 3, 14, 10 * e, 20 * e + e / 2, 0, 10 * e, 10 * e + 20, 21 * e - 3, 21 * e + 4,
                  on_off_label(lift));
}

void pintaautofaulties()
{
    paint_counter(SMALL_FONT, e / 3, 14, 10 * e, 22 * e, 0, 10 * e, 10 * e + 20, 22 * e + 3, 22 * e + 10,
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

void pintafaulties(int8_t color)
{
    // Hidden by drawing the same strokes in black: nothing else is there.
    setcolor(color);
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
