// Benchmark of the drawing layer: a whole play screen, the counters' updates, the grid wipe, a large gothic title.
//
// Usage: bench_drawing   (no display needed: it draws on the headless device, into the pages in memory)
//
// Method: each piece of work is repeated in one timed loop (200 times; the
// counter updates 2000) and the loop's steady_clock wall time divided by the
// repetitions is printed, in microseconds per run. Nothing is left out as a
// warm-up, so the figures are means over the whole loop. The frame time at
// 60 Hz is printed beside them for scale.
#include <chrono>
#include <cstdio>

#include "display/graphics_setup.h"
#include "platform/graphics.h"

namespace {

struct Frame {
    int x, y, box_width, box_height, bevel, border_colour, top_left_colour, bottom_right_colour, inside_colour;
};

// The frames of the play screen, windows before the panels around them.
constexpr Frame PLAY_SCREEN_FRAMES[] = {
    {357, 28, 44, 86, 2, 1, 3, 15, 0},   {351, 26, 56, 96, 2, 1, 15, 3, 1},   {417, 28, 44, 86, 2, 1, 3, 15, 0},
    {411, 26, 56, 96, 2, 1, 15, 3, 1},   {477, 28, 44, 86, 2, 1, 3, 15, 0},   {471, 26, 56, 96, 2, 1, 15, 3, 1},
    {185, 29, 133, 253, 6, 1, 3, 15, 0}, {168, 18, 168, 282, 6, 1, 15, 3, 1}, {64, 24, 74, 78, 6, 1, 3, 15, 0},
    {58, 18, 86, 90, 6, 1, 15, 3, 1},    {66, 144, 74, 18, 6, 1, 3, 15, 0},   {60, 138, 86, 30, 6, 1, 15, 3, 1},
    {54, 216, 96, 78, 6, 4, 0, 12, 0},   {48, 186, 108, 114, 6, 4, 12, 0, 4},
};

struct Label {
    int font, size, colour, x, y;
    const char* text;
};

constexpr Label PLAY_SCREEN_LABELS[] = {
    {SMALL_FONT, 6, 14, 60, 0, " NEXT"},       {SMALL_FONT, 6, 14, 396, 0, "ZONE:"},
    {SMALL_FONT, 6, 14, 60, 120, "SPEED    "}, {SMALL_FONT, 6, 14, 60, 192, "LEVEL:"},
    {SMALL_FONT, 4, 14, 66, 228, "  HIGH:"},   {SMALL_FONT, 4, 14, 66, 246, "ELEVATOR:"},
    {SMALL_FONT, 4, 14, 66, 264, " FAILS  :"}, {TRIPLEX_FONT, 4, 15, 384, 120, "POINTS"},
    {TRIPLEX_FONT, 4, 15, 384, 180, "LINES"},  {TRIPLEX_FONT, 4, 15, 384, 240, "LEFT"},
    {TRIPLEX_FONT, 4, 4, 204, 294, "BONUS"},   {TRIPLEX_FONT, 4, 4, 228, 318, "X"},
};

// A counter's update: erase its band row by row, then draw the value.
void update_counter(int x1, int x2, int first_row, int last_row, int tx, int ty, const char* value)
{
    setcolor(0);
    for (int y = first_row; y <= last_row; ++y) {
        line(x1, y, x2, y);
    }
    setcolor(7);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
    outtextxy(tx, ty, value);
}

void update_counters()
{
    update_counter(384, 576, 153, 176, 384, 144, "1234567");
    update_counter(384, 504, 213, 236, 384, 204, "345");
    update_counter(384, 504, 273, 296, 384, 264, "12");
    update_counter(252, 312, 327, 350, 252, 318, "3");
}

void draw_play_screen()
{
    cleardevice();
    for (const Frame& m : PLAY_SCREEN_FRAMES) {
        recuadro(m.x, m.y, m.box_width, m.box_height, m.bevel, m.border_colour, m.top_left_colour,
                 m.bottom_right_colour, m.inside_colour);
    }
    for (const Label& r : PLAY_SCREEN_LABELS) {
        setcolor(r.colour);
        settextstyle(r.font, HORIZ_DIR, r.size);
        outtextxy(r.x, r.y, r.text);
    }
    update_counters();
}

template <typename F> double mean_microseconds(int repetitions, F work)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repetitions; ++i) {
        work();
    }
    std::chrono::duration<double, std::micro> d = std::chrono::steady_clock::now() - start;
    return d.count() / repetitions;
}

} // namespace

int main()
{
    if (opengraph() != 0) {
        return 2;
    }
    const int repetitions = 200;
    double screen_us = mean_microseconds(repetitions, draw_play_screen);
    double counters_us = mean_microseconds(repetitions * 10, update_counters);
    double wipe_us = mean_microseconds(repetitions, cls);
    double title_us = mean_microseconds(repetitions, [] {
        setcolor(12);
        settextstyle(GOTHIC_FONT, HORIZ_DIR, 10);
        outtextxy(60, 110, "ZALDOR");
    });
    std::printf("play screen (14 frames, 12 labels, 4 counters): %8.1f us\n", screen_us);
    std::printf("four counter updates (bands and digits):        %8.1f us\n", counters_us);
    std::printf("grid wipe (840 lines, 21 passes):               %8.1f us\n", wipe_us);
    std::printf("gothic size 10 title text:                      %8.1f us\n", title_us);
    std::printf("frame time at 60 Hz:                            %8.1f us\n", 1e6 / 60);
    closegraph();
    return 0;
}
