// The stroked fonts: glyphs read from the embedded Hershey files and scaled to the library's sizes.
#pragma once
#include <cstdint>

// Printable ASCII 32 to 126; every other byte has no glyph.
constexpr int FIRST_GLYPH = 32;
constexpr int GLYPH_COUNT = 95;
constexpr int MAX_POINTS = 8192;
// The x of a point that lifts the pen (the " R" pair of the file).
constexpr int8_t PEN_UP = -128;

// The three .jhf files as text, compiled in (cmake/embed_fonts.cmake) in
// the order of game fonts 1, 2 and 4.
extern const char* const EMBEDDED_FONT_FILES[3];

struct Glyph {
    int8_t left; // bearings in font units, relative to the glyph's centre
    int8_t right;
    int16_t first; // first point in the font's pool
    int16_t points;
};

struct Font {
    Glyph glyphs[GLYPH_COUNT];
    int8_t x[MAX_POINTS];
    int8_t y[MAX_POINTS];
    int16_t used;
};

// Reads a .jhf text (glyphs in file order from the space on; a glyph's
// pairs may run on over following lines). False when the text is malformed
// or holds fewer than 95 glyphs or too many points.
bool read_jhf(const char* text, Font& font);

// Game font 1 (triplex), 2 (small) or 4 (gothic), read and mended on first
// use; nullptr for any other number.
const Font* game_font(int number);

// One stroke of a text, in screen pixels, both ends drawn.
using StrokeSink = void (*)(int x1, int y1, int x2, int y2);

// Hands every stroke of text, drawn with its top-left corner at (x, y) in
// the given game font and size, to sink. Returns the width in pixels the
// text advances; nothing happens for a font without glyphs.
int draw_text_strokes(int font, int size, int x, int y, const char* text, StrokeSink sink);
