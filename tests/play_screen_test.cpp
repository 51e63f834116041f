// The play screen's frames, labels and counters, and the well, piece and miniature painters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/cells.h"
#include "display/graphics_setup.h"
#include "display/play_screen.h"
#include "game/pieces.h"
#include "game/state.h"
#include "game/well.h"
#include "levels/level_table.h"
#include "levels/tile_file.h"
#include "platform/graphics.h"

namespace {

// A 12x12 tile of one colour in the planar image layout.
void plain_tile(uint8_t* image, int colour)
{
    // Builds the tile header and then each of the 12 rows, 8 bytes apiece: two bytes per plane,
    // with plane 3 first at offset 0 and plane 0 last at offset 6. Colour 8, for example, sets
    // only plane 3, so each row gets 0xFF 0xF0 at its first two bytes. Those two bytes set the
    // first 12 bits of the plane, one bit per pixel of the row.
    std::memset(image, 0, TILE_BYTES);
    image[0] = 11;
    image[2] = 11;
    for (int row = 0; row < 12; row++) {
        for (int plane = 3; plane >= 0; plane--) {
            uint8_t* p = image + 4 + row * 8 + (3 - plane) * 2;
            if (colour & (1 << plane)) {
                p[0] = 0xFF;
                p[1] = 0xF0;
            }
        }
    }
}

// Copies page 0 as one byte per pixel, so two whole screens can be compared with == and a mismatch
// shows every changed pixel.
std::vector<uint8_t> snapshot()
{
    const uint8_t* p = page_pixels(0);
    return std::vector<uint8_t>(p, p + SCREEN_WIDTH * SCREEN_HEIGHT);
}

// Every pixel of the rectangle has colour c.
::testing::AssertionResult all_of_colour(int left, int top, int right, int bottom, int c)
{
    // Both corners are included; it fails at the first pixel that differs and reports its position
    // and colour.
    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) {
            if (getpixel(x, y) != c) {
                return ::testing::AssertionFailure()
                    << "pixel (" << x << ", " << y << ") is " << getpixel(x, y) << ", not " << c;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Counts matching pixels with both corners included, so a box of 95 by 23 pixels holds 2185.
int count_of_colour(int left, int top, int right, int bottom, int c)
{
    int n = 0;
    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) {
            n += getpixel(x, y) == c;
        }
    }
    return n;
}

// Sets every cell of every row of matriz to the same code.
void fill_well(int8_t code)
{
    for (auto& row : matriz) {
        for (auto& cell : row) {
            cell = code;
        }
    }
}

class PlayScreen : public ::testing::Test {
protected:
    // Every background tile becomes grey 8 and brick tile i takes colour i, with tile 0 taken as
    // white 15 so that it differs from black. This lets a pixel's colour name the brick code drawn
    // there. Every scr record gets height 0 and background 0, so a level has no preset unless a
    // test gives it one.
    void SetUp() override
    {
        reset_game_state();
        e = 12;
        level = 1;
        ASSERT_EQ(opengraph(), 0);
        cleardevice();
        fill_well(EMPTY);
        for (int i = 0; i < BACKGROUND_COUNT; i++) {
            plain_tile(bitnada[i], 8);
        }
        for (int i = 0; i < BRICK_COUNT; i++) {
            plain_tile(bitbrick[i], i == 0 ? 15 : i);
        }
        for (auto& r : scr) {
            r.altura = 0;
            r.fondo = 0;
        }
    }
};

// The outer and inner edge lines take border, the strips between them are shaded top_left and
// bottom_right, and bevel is the distance between the two edge lines.
struct Frame {
    const char* name;
    int x1, y1, x2, y2; // outer rectangle
    int bevel;
    int border, top_left, bottom_right;
};

// The frames of the play screen, as they show once all are drawn.
const Frame FRAMES[] = {
    {"miniature window 0", 357, 28, 401, 114, 2, 1, 3, 15}, {"miniature window 1", 417, 28, 461, 114, 2, 1, 3, 15},
    {"miniature window 2", 477, 28, 521, 114, 2, 1, 3, 15}, {"miniature panel 0", 351, 26, 407, 122, 2, 1, 15, 3},
    {"miniature panel 2", 471, 26, 527, 122, 2, 1, 15, 3},  {"well window", 185, 29, 318, 282, 6, 1, 3, 15},
    {"well panel", 168, 18, 336, 300, 6, 1, 15, 3},         {"next-piece window", 64, 24, 138, 102, 6, 1, 3, 15},
    {"next-piece panel", 58, 18, 144, 108, 6, 1, 15, 3},    {"speed window", 66, 144, 140, 162, 6, 1, 3, 15},
    {"speed panel", 60, 138, 146, 168, 6, 1, 15, 3},        {"status window", 54, 216, 150, 294, 6, 4, 0, 12},
    {"status panel", 48, 186, 156, 300, 6, 4, 12, 0},
};

} // namespace

// Each frame is sampled at its corners and edge midpoints on the outer line (d = 0) and the inner
// line (d = bevel). The strips are sampled halfway across: the well window, with bevel 6, shows
// colour 3 at y = 29 + 3.
TEST_F(PlayScreen, FramesWithTheirBevels)
{
    pantalla1();
    for (const Frame& m : FRAMES) {
        SCOPED_TRACE(m.name);
        const int b = m.bevel;
        for (int d : {0, b}) {
            EXPECT_EQ(getpixel(m.x1 + d, m.y1 + d), m.border);
            EXPECT_EQ(getpixel(m.x2 - d, m.y1 + d), m.border);
            EXPECT_EQ(getpixel(m.x1 + d, m.y2 - d), m.border);
            EXPECT_EQ(getpixel(m.x2 - d, m.y2 - d), m.border);
            EXPECT_EQ(getpixel((m.x1 + m.x2) / 2, m.y1 + d), m.border);
            EXPECT_EQ(getpixel(m.x1 + d, (m.y1 + m.y2) / 2), m.border);
        }
        // The middle of each strip of the bevel.
        const int mx = (m.x1 + m.x2) / 2;
        const int my = (m.y1 + m.y2) / 2;
        EXPECT_EQ(getpixel(mx, m.y1 + b / 2), m.top_left) << "top strip";
        EXPECT_EQ(getpixel(m.x1 + b / 2, my), m.top_left) << "left strip";
        EXPECT_EQ(getpixel(mx, m.y2 - b / 2), m.bottom_right) << "bottom strip";
        EXPECT_EQ(getpixel(m.x2 - b / 2, my), m.bottom_right) << "right strip";
    }
    // Drawing the screen must leave e as the fixture set it.
    EXPECT_EQ(e, 12);
}

// Pixels not tested are free, so this pins only the margin between each panel's bevel and its
// window's bevel.
TEST_F(PlayScreen, PanelsFillOnlyTheirMargin)
{
    pantalla1();
    // Miniature panels: a blue U around each window, nothing above it.
    for (int s = 0; s < 3; s++) {
        SCOPED_TRACE(s);
        // Slot s sits 60 pixels right of slot 0, so slot 2's left margin starts at 354 + 120 =
        // 474.
        const int d = 60 * s;
        EXPECT_TRUE(all_of_colour(354 + d, 29, 356 + d, 119, 1)) << "left margin";
        EXPECT_TRUE(all_of_colour(402 + d, 29, 404 + d, 119, 1)) << "right margin";
        EXPECT_TRUE(all_of_colour(354 + d, 115, 404 + d, 119, 1)) << "bottom margin";
        EXPECT_TRUE(all_of_colour(360 + d, 31, 398 + d, 111, 0)) << "window inside";
    }
    // Well panel: a blue ring around the well window.
    EXPECT_TRUE(all_of_colour(175, 25, 329, 28, 1));
    EXPECT_TRUE(all_of_colour(175, 283, 329, 293, 1));
    EXPECT_TRUE(all_of_colour(175, 25, 184, 293, 1));
    EXPECT_TRUE(all_of_colour(319, 25, 329, 293, 1));
    EXPECT_TRUE(all_of_colour(192, 36, 311, 275, 0));
    // The next-piece and speed panels' fills paint nothing: the windows keep
    // their bevels and black insides.
    EXPECT_TRUE(all_of_colour(72, 27, 130, 27, 3));
    EXPECT_TRUE(all_of_colour(135, 33, 135, 93, 15));
    EXPECT_TRUE(all_of_colour(71, 31, 131, 95, 0));
    EXPECT_TRUE(all_of_colour(74, 147, 132, 147, 3));
    EXPECT_TRUE(all_of_colour(74, 159, 132, 159, 15));
    EXPECT_TRUE(all_of_colour(73, 151, 133, 155, 0));
    // Status panel: a red strip over the status window, holding "LEVEL:".
    int red = count_of_colour(55, 193, 149, 215, 4);
    int label = count_of_colour(55, 193, 149, 215, 14);
    EXPECT_GT(label, 0);
    // The box is 95 columns (55 to 149) by 23 rows (193 to 215), so every pixel in it is either
    // red or part of the yellow label.
    EXPECT_EQ(red + label, 95 * 23);
    // The label stays left of x = 120, leaving room for the level counter.
    EXPECT_TRUE(all_of_colour(120, 193, 149, 215, 4));
    EXPECT_TRUE(all_of_colour(61, 223, 143, 226, 0)) << "status window inside";
}

TEST_F(PlayScreen, LabelsInTheirPlaceAndColour)
{
    pantalla1();
    struct Label {
        const char* text;
        int x1, y1, x2, y2, colour;
    };
    const Label labels[] = {
        {" NEXT", 60, 0, 120, 17, 14},      {"ZONE:", 396, 0, 440, 17, 14},       {"SPEED", 60, 120, 120, 137, 14},
        {"HIGH:", 66, 228, 106, 239, 14},   {"ELEVATOR:", 66, 246, 118, 257, 14}, {"FAILS", 66, 264, 118, 275, 14},
        {"POINTS", 384, 120, 560, 160, 15}, {"LINES", 384, 180, 560, 220, 15},    {"LEFT", 384, 240, 560, 280, 15},
        {"BONUS", 204, 294, 330, 349, 4},   {"X", 228, 318, 251, 349, 4},
    };
    for (const Label& t : labels) {
        // Only checks that some pixel of the label's colour lies in its box, not the text's shape.
        EXPECT_GT(count_of_colour(t.x1, t.y1, t.x2, t.y2, t.colour), 0) << t.text;
    }
    // The counters' bands are still empty.
    EXPECT_TRUE(all_of_colour(384, 153, 576, 176, 0));
    EXPECT_TRUE(all_of_colour(252, 327, 312, 349, 0));
}

TEST_F(PlayScreen, AShorterCounterLeavesNoTrace)
{
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*set)(int);
        void (*paint)();
        int long_value;
        int short_value;
    };
    const Case cases[] = {
        {"score", [](int v) { score = static_cast<uint32_t>(v); }, pintascore, 1888, 25},
        {"score, wide", [](int v) { score = static_cast<uint32_t>(v); }, pintascore, 88888888, 1},
        {"lines", [](int v) { lines = static_cast<uint16_t>(v); }, pintalines, 60000, 9},
        {"linestogo", [](int v) { linestogo = static_cast<uint16_t>(v); }, pintalinestogo, 10, 9},
        {"bonus", [](int v) { bonus = static_cast<uint8_t>(v); }, pintabonus, 188, 2},
        {"round", [](int v) { round_counter = static_cast<uint8_t>(v); }, pintaround, 48, 1},
        {"level", [](int v) { level = static_cast<uint8_t>(v); }, pintalevel, 148, 7},
        {"height", [](int v) { height = static_cast<uint8_t>(v); }, pintaheight, 20, 1},
        {"lift", [](int v) { lift = static_cast<uint8_t>(v); }, pintaautolift, 255, 1},
        {"faulties", [](int v) { faulties = static_cast<uint8_t>(v); }, pintaautofaulties, 255, 1},
    };
    // Each counter is first painted alone with its short value to get a reference picture. Then it
    // is painted wide and afterwards short; the result must match the reference, so repainting
    // erases every leftover digit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cleardevice();
        pantalla1();
        c.set(c.short_value);
        c.paint();
        const std::vector<uint8_t> short_only = snapshot();
        cleardevice();
        pantalla1();
        EXPECT_NE(snapshot(), short_only) << "the short value drew nothing";

        cleardevice();
        pantalla1();
        c.set(c.long_value);
        c.paint();
        c.set(c.short_value);
        c.paint();
        EXPECT_EQ(snapshot(), short_only);
    }
    // The level case leaves level at 7; this puts back the fixture's value.
    level = 1;
}

TEST_F(PlayScreen, CountersInTheirColours)
{
    pantalla1();
    score = 1888;
    level = 7;
    round_counter = 3;
    height = 12;
    pintascore();
    pintalevel();
    pintaround();
    pintaheight();
    // The score is drawn in light grey 7 inside the score band.
    EXPECT_GT(count_of_colour(384, 153, 576, 176, 7), 0);
    // The level number is white inside the red strip, and its last two columns stay red.
    EXPECT_GT(count_of_colour(120, 197, 147, 208, 15), 0);
    EXPECT_TRUE(all_of_colour(148, 193, 149, 215, 4)) << "the strip stays red";
    // The round counter is yellow beside "ZONE:", and the height counter is yellow beside "HIGH:".
    EXPECT_GT(count_of_colour(444, 5, 474, 16, 14), 0);
    EXPECT_GT(count_of_colour(108, 231, 118, 238, 14), 0);

    // Only 1 is on; 255, or any other value, is off.
    const std::vector<uint8_t> before = snapshot();
    lift = 1;
    faulties = 1;
    pintaautolift();
    pintaautofaulties();
    const std::vector<uint8_t> switched_on = snapshot();
    EXPECT_NE(switched_on, before);
    for (uint8_t off : {255, 0, 7}) {
        lift = off;
        faulties = off;
        pintaautolift();
        pintaautofaulties();
        EXPECT_NE(snapshot(), switched_on);
        const std::vector<uint8_t> switched_off = snapshot();
        lift = 255;
        faulties = 255;
        pintaautolift();
        pintaautofaulties();
        EXPECT_EQ(snapshot(), switched_off) << int(off);
    }
}

TEST_F(PlayScreen, SpeedGauge)
{
    struct Case {
        int32_t given;
        int32_t kept;
        int last; // last green column
    };
    // The cases fit a last green column of 73 + speed / 10, truncated: 600 gives 133 and 355 gives
    // 108. Values past 600 or below 0 are stored back clamped to that range.
    for (Case c : {Case{0, 0, 73}, Case{600, 600, 133}, Case{700, 600, 133}, Case{-40, 0, 73}, Case{355, 355, 108}}) {
        SCOPED_TRACE(c.given);
        cleardevice();
        pantalla1();
        // Painting the full bar first shows that a shorter bar blackens the columns it no longer
        // covers.
        speed = 600;
        pintaspeed();
        speed = c.given;
        pintaspeed();
        EXPECT_EQ(speed, c.kept);
        EXPECT_TRUE(all_of_colour(73, 151, c.last, 155, 2));
        if (c.last < 133) {
            EXPECT_TRUE(all_of_colour(c.last + 1, 151, 133, 155, 0));
        }
        // Column 134 and rows 150 and 156 keep the window's blue inner edge at every speed.
        EXPECT_EQ(getpixel(134, 153), 1) << "the bar stops inside the window";
        EXPECT_TRUE(all_of_colour(73, 150, 133, 150, 1)) << "the window's edge stays";
        EXPECT_TRUE(all_of_colour(73, 156, 133, 156, 1));
    }
}

TEST_F(PlayScreen, DefectWarningIsErasedWhole)
{
    pantalla1();
    const std::vector<uint8_t> before = snapshot();
    // Draws a white warning in the next-piece window, and painting with 0 must restore the exact
    // earlier screen.
    pintafaulties(15);
    EXPECT_GT(count_of_colour(71, 31, 131, 45, 15), 0);
    pintafaulties(0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PlayScreen, BricksAndGapsInMiniature)
{
    pantalla1();
    // Row 5 holds codes 0 to 9, row 6 was a brick and is empty again.
    level = 2;
    for (int8_t c = 0; c < 10; c++) {
        matriz[5][c] = c;
    }
    // Row 6 is painted as a brick and then repainted empty, to show that an empty cell blackens
    // what was there.
    matriz[6][0] = 3;
    pintapeqzaldor(1);
    matriz[6][0] = EMPTY;
    pintapeqzaldor(1);

    struct Colours {
        int edge, centre;
    };
    // Codes 0 to 7 draw edge c and centre c + 8. Code 8 draws edge 8 and centre 7, and code 9
    // draws edge 1 and centre 14.
    const Colours expected[10] = {{0, 8},  {1, 9},  {2, 10}, {3, 11}, {4, 12},
                                  {5, 13}, {6, 14}, {7, 15}, {8, 7},  {1, 14}};
    for (int c = 0; c < 10; c++) {
        SCOPED_TRACE(c);
        // Each well cell is a 4-by-4 block: a 3-by-3 brick, with a one-pixel gap to its right and
        // below. Row 5 therefore starts at y = 32 + 20 = 52.
        const int px = 420 + 4 * c;
        const int py = 32 + 4 * 5;
        for (int dy = 0; dy < 3; dy++) {
            for (int dx = 0; dx < 3; dx++) {
                const int colour = dx == 1 && dy == 1 ? expected[c].centre : expected[c].edge;
                EXPECT_EQ(getpixel(px + dx, py + dy), colour) << dx << ", " << dy;
            }
        }
        // For code 9, at px = 456, the right gap is column 459, the frame's blue inner edge, which
        // the brick leaves standing.
        EXPECT_TRUE(all_of_colour(px + 3, py, px + 3, py + 3, c == 9 ? 1 : 0)) << "right of the brick";
        EXPECT_TRUE(all_of_colour(px, py + 3, px + 2, py + 3, 0)) << "below the brick";
    }
    EXPECT_TRUE(all_of_colour(420, 56, 423, 59, 0)) << "erased cell";
    // Erased cells of column 9 blacken the frame's inner edge beside them,
    // down to the last row's cell and no further.
    EXPECT_TRUE(all_of_colour(459, 32, 459, 51, 0));
    EXPECT_TRUE(all_of_colour(459, 56, 459, 111, 0));
    EXPECT_EQ(getpixel(459, 31), 1);
    EXPECT_EQ(getpixel(459, 112), 1);
    EXPECT_TRUE(all_of_colour(419, 112, 459, 112, 1)) << "the bottom edge stays";
    // The other two slots are untouched.
    EXPECT_TRUE(all_of_colour(399, 30, 399, 112, 1));
    EXPECT_TRUE(all_of_colour(519, 30, 519, 112, 1));
}

TEST_F(PlayScreen, CellsAndBackgrounds)
{
    // Level 3's record names background tile 5, which is painted colour 6; background tile 0
    // becomes colour 9, so the two can be told apart.
    level = 3;
    scr[3].fondo = 5;
    plain_tile(bitnada[0], 9);
    plain_tile(bitnada[5], 6);
    // Cell (20, 10) covers pixels 240 to 251 and 120 to 131, twelve per cell. The four probes show
    // that nothing spills past the cell.
    pintaladrillo(20, 10, 4);
    EXPECT_TRUE(all_of_colour(240, 120, 251, 131, 4));
    EXPECT_EQ(getpixel(239, 125), 0);
    EXPECT_EQ(getpixel(252, 125), 0);
    EXPECT_EQ(getpixel(245, 119), 0);
    EXPECT_EQ(getpixel(245, 132), 0);
    // The next-piece window (x up to 130) always takes background 0.
    borraladrillo(10, 4);
    // Cell (10, 4) at x = 120 takes background 0, and cell (11, 4) at x = 132 takes the level's
    // background 5.
    borraladrillo(11, 4);
    borraladrillo(20, 10);
    EXPECT_TRUE(all_of_colour(120, 48, 131, 59, 9));
    EXPECT_TRUE(all_of_colour(132, 48, 143, 59, 6));
    EXPECT_TRUE(all_of_colour(240, 120, 251, 131, 6));
}

TEST_F(PlayScreen, PiecesInTheWellAndInTheNextPieceWindow)
{
    pantalla1();
    // Background 2 is painted colour 6 so that erased cells show up.
    level = 5; // slot 1
    scr[5].fondo = 2;
    plain_tile(bitnada[2], 6);
    const std::vector<uint8_t> empty_screen = snapshot();

    // The T-shape, bump up, origin at well column 4, row 0.
    pintapieza(4, 0, 20, 3);
    const int cells[4][2] = {{5, 0}, {4, 1}, {5, 1}, {6, 1}};
    for (auto [x, y] : cells) {
        EXPECT_TRUE(all_of_colour(192 + 12 * x, 36 + 12 * y, 203 + 12 * x, 47 + 12 * y, 5));
        // The miniature brick has centre 13 and edge 5, the pattern for code 5.
        EXPECT_EQ(getpixel(420 + 4 * x + 1, 32 + 4 * y + 1), 13);
        EXPECT_EQ(getpixel(420 + 4 * x, 32 + 4 * y), 5);
    }
    EXPECT_EQ(getpixel(420 + 4 * 4 + 1, 32 + 1), 0) << "no brick left of the bump";
    EXPECT_EQ(getpixel(360 + 4 * 5 + 1, 32 + 1), 0) << "slot 0 untouched";
    EXPECT_EQ(getpixel(480 + 4 * 5 + 1, 32 + 1), 0) << "slot 2 untouched";

    // Erasing restores the level's background in the well and black in the miniature.
    borrapieza(4, 0, 20, 3);
    for (auto [x, y] : cells) {
        EXPECT_TRUE(all_of_colour(192 + 12 * x, 36 + 12 * y, 203 + 12 * x, 47 + 12 * y, 6));
        EXPECT_TRUE(all_of_colour(420 + 4 * x, 32 + 4 * y, 423 + 4 * x, 35 + 4 * y, 0));
    }

    // In the next-piece window: no miniature, background 0 when erased.
    cleardevice();
    pantalla1();
    plain_tile(bitnada[0], 9);
    pintapieza(8, 0, 8, 4);
    // Lying down, the straight five spans the window's five columns; brick
    // tile 0 is white in these tests.
    EXPECT_TRUE(all_of_colour(72, 72, 131, 83, 15));
    const std::vector<uint8_t> with_piece = snapshot();
    // The whole miniature area, 351 to 527 by 26 to 122, matches the screen from before any piece
    // was drawn.
    for (int y = 26; y <= 122; y++) {
        for (int x = 351; x <= 527; x++) {
            ASSERT_EQ(with_piece[y * SCREEN_WIDTH + x], empty_screen[y * SCREEN_WIDTH + x]) << x << ", " << y;
        }
    }
    borrapieza(8, 0, 8, 4);
    EXPECT_TRUE(all_of_colour(72, 72, 131, 83, 9));
}

TEST_F(PlayScreen, WholeWellAndItsHeight)
{
    pantalla1();
    level = 1;
    scr[1].fondo = 3;
    plain_tile(bitnada[3], 6);
    pintazaldor();
    // An empty well has height 0, so every well cell shows the background and every miniature cell
    // is black.
    EXPECT_EQ(height, 0);
    EXPECT_TRUE(all_of_colour(192, 36, 311, 275, 6));
    EXPECT_TRUE(all_of_colour(360, 32, 399, 111, 0));

    matriz[12][3] = 2;
    matriz[19][9] = 9;
    pintazaldor();
    // Height counts from the floor to the topmost filled row: row 12 gives 20 - 12 = 8.
    EXPECT_EQ(height, 8);
    EXPECT_TRUE(all_of_colour(192 + 36, 36 + 144, 203 + 36, 47 + 144, 2));
    EXPECT_TRUE(all_of_colour(192 + 108, 36 + 228, 203 + 108, 47 + 228, 9));
    EXPECT_TRUE(all_of_colour(192, 36, 227, 179, 6));
    // Level 1 uses slot 0 at (360, 32). Cell (3, 12) is at (372, 80) with centre 10 for code 2,
    // and cell (9, 19) is at (396, 108) with centre 14 for code 9.
    EXPECT_EQ(getpixel(360 + 12 + 1, 32 + 48 + 1), 10);
    EXPECT_EQ(getpixel(360 + 36 + 1, 32 + 76 + 1), 14);

    matriz[0][0] = 7;
    pintazaldor();
    // A brick in row 0 gives the greatest height, 20.
    EXPECT_EQ(height, 20);
    fill_well(EMPTY);
    pintazaldor();
    EXPECT_EQ(height, 0);
    EXPECT_TRUE(all_of_colour(192, 36, 311, 275, 6));
}

TEST_F(PlayScreen, MiniaturesOfTheStage)
{
    pantalla1();
    // Stage of levels 4 to 6: level 5 has no preset; rows of level 4's
    // screen above its height are not part of it.
    for (auto& r : scr[4].pantalla) {
        for (auto& c : r) {
            c = 7;
        }
    }
    scr[4].altura = 2;
    scr[4].pantalla[19][0] = 99;
    for (auto& r : scr[6].pantalla) {
        for (auto& c : r) {
            c = 99;
        }
    }
    scr[6].altura = 1;
    scr[6].pantalla[19][4] = 8;
    level = 4;
    pintanextlevels();

    // Rows 0 to 17 of slot 0 reach down to y = 103.
    EXPECT_TRUE(all_of_colour(360, 32, 399, 103, 0)) << "slot 0 above the preset";
    // Cell (0, 19), holding 99, is black, while cell (1, 19) and cell (0, 18) show code 7's white
    // centre.
    EXPECT_EQ(getpixel(360 + 1, 32 + 76 + 1), 0);
    EXPECT_EQ(getpixel(360 + 4 + 1, 32 + 76 + 1), 15);
    EXPECT_EQ(getpixel(360 + 1, 32 + 72 + 1), 15);
    EXPECT_TRUE(all_of_colour(420, 32, 459, 111, 0)) << "slot 1 empty";
    // Slot 2 holds a single code-8 brick at column 4, row 19, pixel (496, 108). Every other pixel
    // is black, column 519 included, since every cell of column 9 is drawn empty.
    EXPECT_EQ(getpixel(480 + 16 + 1, 32 + 76 + 1), 7);
    EXPECT_EQ(getpixel(480 + 16, 32 + 76), 8);
    EXPECT_EQ(count_of_colour(480, 32, 519, 111, 0), 40 * 80 - 9);

    // The well is left holding the third level's preset.
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 10; x++) {
            EXPECT_EQ(matriz[y][x], y == 19 && x == 4 ? 8 : EMPTY) << y << ", " << x;
        }
    }

    // The closing level 151 opens a stage whose other two levels have no
    // record: empty wells.
    scr[151].altura = 0;
    level = 151;
    pintanextlevels();
    EXPECT_TRUE(all_of_colour(360, 32, 399, 111, 0));
    EXPECT_TRUE(all_of_colour(420, 32, 459, 111, 0));
    EXPECT_TRUE(all_of_colour(480, 32, 519, 111, 0));
    EXPECT_EQ(matriz[19][4], EMPTY);
}
