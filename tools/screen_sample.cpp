// Draws a play screen in the middle of a level, from a made-up game state, into a PNG file.
//
// Usage: screen_sample OUT.png   (run where evgraph.dat is)
#include <cstdio>

#include "display/cells.h"
#include "display/graphics_setup.h"
#include "display/play_screen.h"
#include "game/state.h"
#include "game/well.h"
#include "levels/level_table.h"
#include "levels/tile_file.h"
#include "platform/graphics.h"
#include "platform/png.h"

namespace {

// A well part way through a level: a ragged stack with a lasting brick and
// an anchored one, written as text a line a row, '.' for empty.
// clang-format off
constexpr const char* WELL_STACK[WELL_ROWS] = {
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "......3...",
    "....5.33..",
    "...55.3...",
    "2.1156.44.",
    "22111.6.4.",
    "0.7776664.",
    "8.2277.94.",
    "9999.99999",
    "33.8433944",
};
// clang-format on

// Gives level record `record` a preset of `row_count` rows, written as text,
// at the bottom of its well.
void set_preset(int record, int row_count, const char* const* rows)
{
    scr[record].altura = static_cast<uint8_t>(row_count);
    for (int row = 0; row < row_count; row++) {
        for (int column = 0; column < WELL_COLUMNS; column++) {
            const char ch = rows[row][column];
            scr[record].pantalla[WELL_ROWS - row_count + row][column] =
                ch == '.' ? EMPTY : static_cast<uint8_t>(ch - '0');
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: screen_sample OUT.png\n");
        return 64;
    }
    reset_game_state();
    e = 12;
    if (!read_tile_file() || opengraph() != 0) {
        return 1;
    }

    // Stage 2: levels 4 to 6, level 5 being played.
    constexpr const char* LEVEL_4_PRESET[3] = {"8........8", "99.9999.99", "1234567.01"};
    constexpr const char* LEVEL_6_PRESET[6] = {"....9.....", "...999....", "..99.99...",
                                               ".99...99..", "99.....99.", "9.......99"};
    set_preset(4, 3, LEVEL_4_PRESET);
    set_preset(6, 6, LEVEL_6_PRESET);
    level = 4;
    cleardevice();
    pantalla1();
    pintanextlevels();

    level = 5;
    round_counter = 2;
    scr[5].fondo = 7;
    score = 123450;
    lines = 37;
    linestogo = 8;
    bonus = 3;
    speed = 240;
    lift = 1;
    faulties = 255;
    for (int row = 0; row < WELL_ROWS; row++) {
        for (int column = 0; column < WELL_COLUMNS; column++) {
            const char ch = WELL_STACK[row][column];
            matriz[row][column] = ch == '.' ? EMPTY : static_cast<int8_t>(ch - '0');
        }
    }
    pintanumeros();
    pintazaldor();
    pintaheight();
    // The falling T-shape near the top, the long L waiting, and the warning.
    pintapieza(4, 1, WELL_LEFT + 4, WELL_TOP + 3);
    pintapieza(10, 0, 7, 4);
    pintafaulties(15);

    if (!write_png(argv[1], page_pixels(0), SCREEN_WIDTH, SCREEN_HEIGHT)) {
        std::fprintf(stderr, "screen_sample: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
