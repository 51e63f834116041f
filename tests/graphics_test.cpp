// The drawing layer, the stroked fonts, the bevelled frame and the grid wipe, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/graphics_setup.h"
#include "platform/fonts.h"
#include "platform/graphics.h"

namespace {

// Every test starts from a fresh initgraph in VGA mode 1, which must report 0, so pages, colour
// and pixels are back at their defaults.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        int driver = VGA;
        int mode = 1;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), 0);
    }

    // Page 0 is one byte per pixel, row after row, so the copy can be compared whole.
    static std::vector<uint8_t> snapshot()
    {
        return {page_pixels(0), page_pixels(0) + SCREEN_WIDTH * SCREEN_HEIGHT};
    }
};

// Bounds of the pixels of colour c, or an empty box.
struct Box {
    // The box starts inverted so that the first pixel found sets all four bounds; x2 stays -1 when
    // none matches.
    int x1 = SCREEN_WIDTH, y1 = SCREEN_HEIGHT, x2 = -1, y2 = -1;
    bool empty() const
    {
        return x2 < 0;
    }
};

// Colour 15 by default, the colour draw_text writes in.
Box bounds_of(int c = 15)
{
    Box k;
    const uint8_t* p = page_pixels(0);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (p[y * SCREEN_WIDTH + x] == c) {
                k.x1 = std::min(k.x1, x);
                k.x2 = std::max(k.x2, x);
                k.y1 = std::min(k.y1, y);
                k.y2 = std::max(k.y2, y);
            }
        }
    }
    return k;
}

int count_of(int c)
{
    int n = 0;
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) {
        n += page_pixels(0)[i] == c;
    }
    return n;
}

// Clears first, so the box holds only this text; the font tests measure it against the default
// position (100, 100).
Box draw_text(int font, int size, const char* s, int x = 100, int y = 100)
{
    cleardevice();
    setcolor(15);
    settextstyle(font, HORIZ_DIR, size);
    outtextxy(x, y, s);
    return bounds_of();
}

TEST_F(Drawing, OpensWithEverythingAtItsDefault)
{
    EXPECT_EQ(getcolor(), 15);
    EXPECT_EQ(visual_page(), 0);
    EXPECT_EQ(count_of(0), SCREEN_WIDTH * SCREEN_HEIGHT);

    int driver = VGA;
    // Mode 2 is refused with a non-zero graphresult; the pages drawn by SetUp stay usable.
    int mode = 2;
    initgraph(&driver, &mode, "");
    EXPECT_NE(graphresult(), 0);

    EXPECT_EQ(opengraph(), 0);
    // Page 1 is shown but page 0 stays active, so the pixel lands on page 0 and getpixel reads it
    // back from there.
    setvisualpage(1);
    EXPECT_EQ(visual_page(), 1);
    putpixel(5, 5, 9);
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) {
        ASSERT_EQ(page_pixels(1)[i], 0);
    }
    EXPECT_EQ(getpixel(5, 5), 9);
}

// Pages are cleared only once drawn on, so what was drawn on either page must never outlive a new start.
TEST_F(Drawing, OpeningAgainClearsWhatEitherPageHeld)
{
    // The active page goes back to 0 before reopening, so it is the reopening, not the page
    // switch, that must clear the pixel.
    for (int page : {0, 1}) {
        setactivepage(page);
        putpixel(7, 3, 12);
        setactivepage(0);
        int driver = VGA;
        int mode = 1;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), 0);
        EXPECT_EQ(page_pixels(page)[3 * SCREEN_WIDTH + 7], 0) << "page " << page;
    }
}

TEST_F(Drawing, LinesWithBothEndsAndClipped)
{
    setcolor(12);
    line(30, 40, 30, 40);
    EXPECT_EQ(count_of(12), 1);
    EXPECT_EQ(getpixel(30, 40), 12);

    // Shallow line: one pixel per column, ends included, never more than
    // half a pixel off the true line.
    cleardevice();
    // From (10,20) to (0,17): ten columns across and three rows down, so 11 pixels. The true line
    // is y = 17 + 3x/10; the check doubles 10(y-17) - 3x to stay in integers, e.g. at x = 5 the
    // true y is 18.5 and both 18 and 19 give 10.
    line(10, 20, 0, 17);
    EXPECT_EQ(count_of(12), 11);
    for (int x = 0; x <= 10; ++x) {
        int lit = 0;
        for (int y = 15; y <= 22; ++y) {
            if (getpixel(x, y) == 12) {
                ++lit;
                EXPECT_LE(std::abs(2 * (10 * (y - 17) - 3 * x)), 10) << x << "," << y;
            }
        }
        EXPECT_EQ(lit, 1) << x;
    }

    // A diagonal is exact.
    cleardevice();
    line(5, 5, 9, 9);
    for (int i = 5; i <= 9; ++i) {
        EXPECT_EQ(getpixel(i, i), 12);
    }
    EXPECT_EQ(count_of(12), 5);

    // Past every edge: what falls on the screen stays, nothing wraps.
    cleardevice();
    line(600, 349, 700, 349);
    line(639, 300, 639, 400);
    line(-5, 0, 3, 0);
    line(-20, 10, 10, 40);
    rectangle(-10, 345, 700, 360);
    EXPECT_EQ(getpixel(600, 349), 12);
    EXPECT_EQ(getpixel(639, 300), 12);
    EXPECT_EQ(getpixel(0, 0), 12);
    EXPECT_EQ(getpixel(3, 0), 12);
    EXPECT_EQ(getpixel(4, 0), 0);
    EXPECT_EQ(getpixel(0, 30), 12);
    EXPECT_EQ(getpixel(10, 40), 12);
    EXPECT_EQ(getpixel(0, 345), 12);
    EXPECT_EQ(getpixel(639, 345), 12);
    EXPECT_EQ(getpixel(0, 346), 0);
    EXPECT_EQ(getpixel(0, 1), 0);
    EXPECT_EQ(getpixel(639, 299), 0);
    // 40 pixels along row 349 (600..639); 50 down column 639 (300..349), one shared with the row;
    // 4 on row 0 (x 0..3); 11 of the diagonal (x 0..10, y 30..40); the rectangle's top edge gives
    // 640 on row 345, one already lit at column 639. Its other three sides are off screen.
    EXPECT_EQ(count_of(12), 40 + 50 - 1 + 4 + 11 + 640 - 1);
}

TEST_F(Drawing, FillStoppedOnlyByTheBorderColour)
{
    setcolor(4);
    rectangle(50, 50, 150, 100);
    setfillstyle(SOLID_FILL, 2);
    // A seed on the border colour fills nothing, and seeds past the left or right edge fill
    // nothing either.
    floodfill(50, 70, 4);
    EXPECT_EQ(count_of(2), 0);
    floodfill(-1, 70, 4);
    floodfill(640, 70, 4);
    EXPECT_EQ(count_of(2), 0);

    // A diagonal of the border colour stops the fill: no diagonal steps.
    line(51, 99, 99, 51);
    floodfill(52, 52, 4);
    EXPECT_EQ(getpixel(52, 52), 2);
    EXPECT_EQ(getpixel(51, 98), 2);
    EXPECT_EQ(getpixel(52, 99), 0);
    EXPECT_EQ(getpixel(149, 99), 0);
    // The diagonal x + y = 150 cuts the inside (51..99 each way); the upper-left part has 48
    // pixels on row 51, 47 on row 52, down to 1 on row 98: 48·49/2.
    EXPECT_EQ(count_of(2), 48 * 49 / 2);

    // Pixels of other colours, the fill colour included, do not bound it.
    cleardevice();
    rectangle(200, 200, 260, 240);
    setcolor(5);
    line(230, 201, 230, 239);
    putpixel(210, 210, 2);
    floodfill(205, 205, 4);
    EXPECT_EQ(getpixel(250, 230), 2);
    EXPECT_EQ(getpixel(230, 220), 2);
    // The border is still colour 4 from the first rectangle. The inside is 201..259 by 201..239,
    // 59 by 39; the colour-5 line and the pixel already in colour 2 are all filled over and
    // counted once.
    EXPECT_EQ(count_of(2), 59 * 39);
    EXPECT_EQ(getpixel(261, 220), 0);

    // The whole screen, from a corner, with nothing to stop it.
    cleardevice();
    setfillstyle(SOLID_FILL, 7);
    // Colour 15 is nowhere on the cleared screen, so the fill reaches all 640 by 350 pixels.
    floodfill(639, 349, 15);
    EXPECT_EQ(count_of(7), SCREEN_WIDTH * SCREEN_HEIGHT);
}

TEST_F(Drawing, RecuadroWithBevelsOfTwoAndSix)
{
    struct Case {
        int bevel;
    };
    for (Case c : {Case{2}, Case{6}}) {
        SCOPED_TRACE(c.bevel);
        cleardevice();
        const int x = 100, y = 80, w = 60, h = 40, b = c.bevel;
        const int X = x + w, Y = y + h;
        // Drawn with outline 8, strips 1 on the top and left, 14 on the bottom and right, and face
        // 3, as the checks below read back.
        recuadro(x, y, w, h, b, 8, 1, 14, 3);
        EXPECT_EQ(getcolor(), 8);
        Box k = bounds_of(8);
        EXPECT_EQ(k.x1, x);
        EXPECT_EQ(k.y1, y);
        EXPECT_EQ(k.x2, X);
        EXPECT_EQ(k.y2, Y);
        EXPECT_EQ(getpixel(x, y), 8);
        EXPECT_EQ(getpixel(X, Y), 8);
        EXPECT_EQ(getpixel(X + 1, Y), 0);
        EXPECT_EQ(getpixel(x + 1, y + 1), 8);
        EXPECT_EQ(getpixel(X - 1, y + 1), 8);
        EXPECT_EQ(getpixel(x + 1, Y - 1), 8);
        EXPECT_EQ(getpixel(X - 1, Y - 1), 8);
        // Every strip is its own colour right up to the corner lines.
        for (int i = x + 2; i <= X - 2; ++i) {
            EXPECT_EQ(getpixel(i, y + 1), 1) << i;
            EXPECT_EQ(getpixel(i, Y - 1), 14) << i;
        }
        for (int j = y + 2; j <= Y - 2; ++j) {
            EXPECT_EQ(getpixel(x + 1, j), 1) << j;
            EXPECT_EQ(getpixel(X - 1, j), 14) << j;
        }
        // With bevel 2 this point is on the corner line, in the outline colour; with bevel 6 it
        // lies inside the top strip.
        EXPECT_EQ(getpixel(x + b - 1, y + b / 2), b == 2 ? 8 : 1);
        EXPECT_EQ(getpixel(X - b / 2, y + b / 2 + 1), 14);
        // The face is w - 2b - 1 by h - 2b - 1: 55 by 35 with bevel 2, 47 by 27 with bevel 6.
        EXPECT_EQ(count_of(3), (w - 2 * b - 1) * (h - 2 * b - 1));
        EXPECT_EQ(getpixel(x + b + 1, y + b + 1), 3);
        EXPECT_EQ(getpixel(X - b - 1, Y - b - 1), 3);
    }

    // A raised panel around a sunken window fills only the space between.
    cleardevice();
    recuadro(200, 200, 30, 30, 2, 6, 8, 15, 1);
    recuadro(190, 190, 50, 50, 2, 6, 15, 8, 7);
    EXPECT_EQ(getpixel(215, 215), 1);
    EXPECT_EQ(getpixel(195, 215), 7);
    // The inner face is 30 - 4 - 1 = 25 pixels square and keeps colour 1 after the outer panel is
    // drawn over it.
    EXPECT_EQ(count_of(1), 25 * 25);
}

TEST_F(Drawing, ClsLeavesAllBlack)
{
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        setcolor(1 + y % 15);
        line(0, y, 639, y);
    }
    setcolor(15);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 12);
    outtextxy(0, 250, "ZALDOR");
    cls();
    EXPECT_EQ(count_of(0), SCREEN_WIDTH * SCREEN_HEIGHT);
    // Besides clearing, cls leaves the drawing colour at 0.
    EXPECT_EQ(getcolor(), 0);
}

TEST_F(Drawing, PlanarImage)
{
    // 10 by 2: row 0 runs through colours 0..9, row 1 is colour 15 with the
    // stray bits past the width set, which must never be painted.
    uint8_t img[4 + 2 * 4 * 2 + 2] = {9, 0, 1, 0};
    for (int x = 0; x < 10; ++x) {
        for (int plane = 0; plane < 4; ++plane) {
            int bit = (x >> (3 - plane)) & 1;
            img[4 + plane * 2 + x / 8] |= static_cast<uint8_t>(bit << (7 - x % 8));
        }
    }
    for (int plane = 0; plane < 4; ++plane) {
        img[12 + plane * 2] = 0xFF;
        img[13 + plane * 2] = 0xFF;
    }
    setcolor(6);
    line(0, 10, 639, 10);
    line(0, 11, 639, 11);
    putimage(20, 10, img, 0, sizeof img);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(getpixel(20 + x, 10), x) << x;
        EXPECT_EQ(getpixel(20 + x, 11), 15) << x;
    }
    EXPECT_EQ(getpixel(30, 11), 6);
    EXPECT_EQ(getpixel(19, 10), 6);

    // Clipped on every side.
    cleardevice();
    // At (635, 349) only row 0, x 0..4, is on screen, so the corner gets colour 4. At (-8, -1)
    // only row 1 shows, pixels 8 and 9 at x 0 and 1: the two pixels of colour 15.
    putimage(635, 349, img, 0, sizeof img);
    putimage(-8, -1, img, 0, sizeof img);
    EXPECT_EQ(getpixel(639, 349), 4);
    EXPECT_EQ(getpixel(0, 0), 15);
    EXPECT_EQ(getpixel(1, 0), 15);
    EXPECT_EQ(getpixel(2, 0), 0);
    EXPECT_EQ(count_of(15), 2);

    // A header claiming 65536 by 65536 pixels draws only the rows its buffer
    // holds: one row of 10 bytes fits the two-byte planes of 16 pixels.
    cleardevice();
    uint8_t huge[4 + 8 + 2] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // A row of 65536 pixels needs 4 × 8192 bytes, more than the 10 the buffer has, so nothing is
    // drawn.
    putimage(0, 0, huge, 0, sizeof huge);
    EXPECT_EQ(count_of(0), SCREEN_WIDTH * SCREEN_HEIGHT);
    uint8_t wide[4 + 8 * 2] = {0x0F, 0x00, 0xFF, 0xFF};
    std::fill(wide + 4, wide + sizeof wide, 0xFF);
    // Width 16 and height 65536: a row takes 4 planes × 2 bytes = 8 bytes, so the 16 bytes give
    // two rows of 16 pixels, 32 in all.
    putimage(0, 0, wide, 0, sizeof wide);
    EXPECT_EQ(count_of(15), 32);
}

TEST_F(Drawing, FontMeasures)
{
    const char* capitals = "ABCDEFGHIJKLMNOPRSTUVWXZ";
    struct Case {
        int font, size, top, bottom, digit_advance;
        const char* letters;
    };
    // Capital and digit rows relative to the text position, and the digit
    // advance; the counters' erase bands rely on these.
    const Case cases[] = {
        {TRIPLEX_FONT, 4, 9, 32, 21, capitals},
        {SMALL_FONT, 4, 3, 9, 6, capitals},
        {SMALL_FONT, 6, 5, 14, 9, capitals},
        {GOTHIC_FONT, 4, 8, 32, 21, "ABCDEFGHIJKLMNORSTUVWXZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "font " << c.font << " size " << c.size);
        for (const char* s : {c.letters, "0123456789"}) {
            Box k = draw_text(c.font, c.size, s);
            EXPECT_EQ(k.y1 - 100, c.top);
            EXPECT_EQ(k.y2 - 100, c.bottom);
        }
        for (char d = '0'; d <= '9'; ++d) {
            const char one[] = {d, 0};
            const char two[] = {d, d, 0};
            Box a = draw_text(c.font, c.size, one);
            Box b = draw_text(c.font, c.size, two);
            // Advance is the right edge of the doubled digit less that of the single one; the left
            // edge must not move.
            EXPECT_EQ(b.x2 - a.x2, c.digit_advance) << d;
            EXPECT_EQ(b.x1, a.x1) << d;
        }
    }
    Box q = draw_text(TRIPLEX_FONT, 4, "gjpy");
    // Descenders reach 39 rows below the text position, against 32 for the capitals.
    EXPECT_EQ(q.y2 - 100, 39);
    Box g = draw_text(GOTHIC_FONT, 4, "ABCDEFGHIJKLMNORSTUVWXZ");
    EXPECT_EQ(g.y2 - g.y1 + 1, 25);
    // Larger sizes grow in proportion.
    Box t8 = draw_text(TRIPLEX_FONT, 8, "HE", 100, 50);
    // Twice size 4: top 2 × 9 = 18 and bottom 2 × 32 = 64.
    EXPECT_EQ(t8.y1 - 50, 18);
    EXPECT_EQ(t8.y2 - 50, 64);
}

TEST_F(Drawing, SmallDigitsDoNotTouch)
{
    for (char d = '0'; d <= '9'; ++d) {
        for (char e = '0'; e <= '9'; ++e) {
            const char s[] = {d, e, 0};
            draw_text(SMALL_FONT, 4, s, 100, 100);
            int empty_columns = 0;
            // Columns 101..107 over rows 100..114 lie around the join of the two digits; at least
            // one of them must be blank for every pair.
            for (int x = 101; x < 108; ++x) {
                bool empty = true;
                for (int y = 100; y < 115; ++y) {
                    empty = empty && getpixel(x, y) == 0;
                }
                empty_columns += empty;
            }
            EXPECT_GE(empty_columns, 1) << d << e;
        }
    }
}

TEST_F(Drawing, TextWithoutGlyphsTakesNoRoom)
{
    draw_text(TRIPLEX_FONT, 4, "12");
    std::vector<uint8_t> expected = snapshot();
    EXPECT_FALSE(bounds_of().empty());
    // The literal is split so that the 2 is not read as part of the \xff escape.
    for (const char* s : {"1\n2", "\t1\r2\x7f",
                          "1\xa0\xff"
                          "2"}) {
        draw_text(TRIPLEX_FONT, 4, s);
        EXPECT_TRUE(snapshot() == expected) << s;
    }
    // The J moves the pen on, the space is narrow enough for the level end.
    Box j1 = draw_text(TRIPLEX_FONT, 4, "J");
    Box j2 = draw_text(TRIPLEX_FONT, 4, "JJ");
    // Each J moves the pen on by 16 pixels.
    EXPECT_EQ(j2.x2 - j1.x2, 16);
    Box complete = draw_text(TRIPLEX_FONT, 4, "COMPLET  10000", 50, 300);
    // The right edge plus 300 must land within 600..639.
    EXPECT_LE(complete.x2 + 300, 639);
    EXPECT_GE(complete.x2 + 300, 600);
}

TEST(Fonts, WrappedLinesReadTheSame)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Wrap every glyph line at 72 columns, as some files come.
        std::string whole = EMBEDDED_FONT_FILES[i];
        std::string wrapped;
        int column = 0;
        // A newline goes in before the 73rd character of any line; original newlines reset the
        // column.
        for (char ch : whole) {
            if (ch == '\n') {
                column = 0;
            } else if (column == 72) {
                wrapped += '\n';
                column = 0;
            }
            if (ch != '\n') {
                ++column;
            }
            wrapped += ch;
        }
        // Guards that the wrapping changed something, so the equal reads below prove the reader
        // joins lines.
        ASSERT_NE(wrapped, whole);
        static Font a;
        static Font b;
        ASSERT_TRUE(read_jhf(whole.c_str(), a));
        ASSERT_TRUE(read_jhf(wrapped.c_str(), b));
        ASSERT_EQ(a.used, b.used);
        EXPECT_EQ(std::memcmp(a.glyphs, b.glyphs, sizeof a.glyphs), 0);
        EXPECT_EQ(std::memcmp(a.x, b.x, static_cast<size_t>(a.used)), 0);
        EXPECT_EQ(std::memcmp(a.y, b.y, static_cast<size_t>(a.used)), 0);

        // Half a font file must be refused.
        EXPECT_FALSE(read_jhf(whole.substr(0, whole.size() / 2).c_str(), b));
    }
    EXPECT_EQ(game_font(3), nullptr);
    const Font* s = game_font(SMALL_FONT);
    ASSERT_NE(s, nullptr);
    // Glyphs are stored from FIRST_GLYPH on; point indices start at the glyph's first, and PEN_UP
    // marks a break in the stroke.
    const Glyph& a = s->glyphs['A' - FIRST_GLYPH];
    EXPECT_EQ(a.left, -9);
    EXPECT_EQ(a.right, 9);
    EXPECT_EQ(a.points, 8);
    EXPECT_EQ(s->x[a.first + 2], PEN_UP);
    EXPECT_EQ(s->y[a.first + 1], 9);
}

} // namespace
