// Reading the Hershey glyph files and turning text into scaled pixel strokes.
#include "platform/fonts.h"

namespace {

// Font units are offsets from the letter R; capitals span -12 to 9 on the
// grid all three fonts share, descenders reach 16.
constexpr int CENTRE = 'R';
constexpr int CAPITAL_TOP = -12;

// Scale of a font at size 4, as fractions: x units to pixels, y units to
// pixels, and the row of the capitals' top below the text position.
struct Scale {
    int x_num, x_den;
    int y_num, y_den;
    int top_num, top_den;
};

// Triplex: capitals on rows 9 to 32, digits 21 px apart. Small: capitals
// on rows 3 to 9, digits 6 px apart. Gothic: capitals 25 px on the
// triplex baseline, digits 21 px apart.
// clang-format off
constexpr Scale SCALES[3] = {
    {21, 20, 23, 21, 9, 1},
    {3, 10, 2, 7, 7, 2},
    {21, 20, 8, 7, 8, 1},
};
// clang-format on

Font fonts[3];
bool loaded[3];
bool valid[3];

int font_index(int number)
{
    switch (number) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

// Division rounding towards minus infinity: glyph points above the text
// position must land on the row above, not on row 0.
int divide_down(long num, long den)
{
    long q = num / den;
    if ((num % den != 0) && ((num < 0) != (den < 0))) {
        --q;
    }
    return static_cast<int>(q);
}

// Next character of a glyph's data; line breaks inside a glyph are
// continuation lines and carry no data.
char next_char(const char*& p)
{
    while (*p == '\n' || *p == '\r') {
        ++p;
    }
    return *p == '\0' ? '\0' : *p++;
}

bool read_number(const char*& p, int width, int& value)
{
    value = 0;
    bool digit_seen = false;
    for (int i = 0; i < width; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            digit_seen = true;
        } else if (c != ' ' || digit_seen) {
            return false;
        }
    }
    p += width;
    return digit_seen;
}

} // namespace

bool read_jhf(const char* text, Font& font)
{
    const char* p = text;
    font.used = 0;
    for (int g = 0; g < GLYPH_COUNT; ++g) {
        while (*p == '\n' || *p == '\r') {
            ++p;
        }
        int number = 0;
        int vertices = 0;
        if (!read_number(p, 5, number) || !read_number(p, 3, vertices) || vertices < 1) {
            return false;
        }
        char left_code = next_char(p);
        char right_code = next_char(p);
        if (left_code == '\0' || right_code == '\0') {
            return false;
        }
        Glyph& glyph = font.glyphs[g];
        glyph.left = static_cast<int8_t>(left_code - CENTRE);
        glyph.right = static_cast<int8_t>(right_code - CENTRE);
        glyph.first = font.used;
        glyph.points = static_cast<int16_t>(vertices - 1);
        if (font.used + vertices - 1 > MAX_POINTS) {
            return false;
        }
        for (int v = 1; v < vertices; ++v) {
            char cx = next_char(p);
            char cy = next_char(p);
            if (cx == '\0' || cy == '\0') {
                return false;
            }
            int i = font.used++;
            if (cx == ' ' && cy == 'R') {
                font.x[i] = PEN_UP;
                font.y[i] = 0;
            } else {
                font.x[i] = static_cast<int8_t>(cx - CENTRE);
                font.y[i] = static_cast<int8_t>(cy - CENTRE);
            }
        }
        // The rest of the line after a glyph's last pair is not data.
        while (*p != '\0' && *p != '\n') {
            ++p;
        }
    }
    return true;
}

const Font* game_font(int number)
{
    int i = font_index(number);
    if (i < 0) {
        return nullptr;
    }
    if (!loaded[i]) {
        loaded[i] = true;
        valid[i] = read_jhf(EMBEDDED_FONT_FILES[i], fonts[i]);
        if (valid[i] && i == 0) {
            // The triplex J comes with no advance at all, so the next letter
            // would sit on top of it.
            fonts[i].glyphs['J' - FIRST_GLYPH].right = 8;
            // Its space is wider than the library's: "COMPLET  10000" at
            // x 350 would run off the right edge.
            fonts[i].glyphs[' ' - FIRST_GLYPH].left = -6;
            fonts[i].glyphs[' ' - FIRST_GLYPH].right = 6;
        }
        if (valid[i] && i == 1) {
            // The small 4's crossbar reaches one unit further right than any
            // other digit; at size 4 it would touch the digit after it.
            const Glyph& four = fonts[i].glyphs['4' - FIRST_GLYPH];
            for (int k = four.first; k < four.first + four.points; ++k) {
                if (fonts[i].x[k] == 8) {
                    fonts[i].x[k] = 7;
                }
            }
        }
    }
    return valid[i] ? &fonts[i] : nullptr;
}

int draw_text_strokes(int font, int size, int x, int y, const char* text, StrokeSink sink)
{
    const Font* f = game_font(font);
    if (f == nullptr || size < 1) {
        return 0;
    }
    const Scale& s = SCALES[font_index(font)];
    // Pixel x of a unit u from the text's left edge: everything moves half a
    // unit left so the small digits keep a clear column between them.
    const long den_x = 2L * s.x_den * 4;
    const long den_y = static_cast<long>(s.top_den) * s.y_den * 4;
    auto column = [&](long u) { return x + divide_down((2 * u - 1) * s.x_num * size, den_x); };
    auto row = [&](long v) {
        return y +
            divide_down((static_cast<long>(s.top_num) * s.y_den + (v - CAPITAL_TOP) * s.y_num * s.top_den) * size,
                        den_y);
    };
    long pen_x = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        if (*c < FIRST_GLYPH || *c >= FIRST_GLYPH + GLYPH_COUNT) {
            continue;
        }
        const Glyph& g = f->glyphs[*c - FIRST_GLYPH];
        bool pen_down = false;
        int px = 0;
        int py = 0;
        for (int k = 0; k < g.points; ++k) {
            int i = g.first + k;
            if (f->x[i] == PEN_UP) {
                pen_down = false;
                continue;
            }
            int nx = column(pen_x + f->x[i] - g.left);
            int ny = row(f->y[i]);
            bool lone_point = !pen_down && (k + 1 == g.points || f->x[i + 1] == PEN_UP);
            if (pen_down) {
                sink(px, py, nx, ny);
            } else if (lone_point) {
                sink(nx, ny, nx, ny);
            }
            px = nx;
            py = ny;
            pen_down = true;
        }
        pen_x += g.right - g.left;
    }
    return divide_down(pen_x * s.x_num * size, static_cast<long>(s.x_den) * 4);
}
