// The stroked fonts: glyphs read from the embedded Hershey files and scaled to the library's sizes.
#pragma once
#include <cstdint>

// Printable ASCII 32 to 126; every other byte has no glyph.
constexpr int PRIMERGLIFO = 32;
constexpr int NGLIFOS = 95;
constexpr int MAXPUNTOS = 8192;
// The x of a point that lifts the pen (the " R" pair of the file).
constexpr int8_t PLUMAARRIBA = -128;

struct Glifo {
    int8_t izquierda;   // bearings in font units, relative to the glyph's centre
    int8_t derecha;
    int16_t primero;    // first point in the font's pool
    int16_t puntos;
};

struct Fuente {
    Glifo glifos[NGLIFOS];
    int8_t x[MAXPUNTOS];
    int8_t y[MAXPUNTOS];
    int16_t usados;
};

// Reads a .jhf text (glyphs in file order from the space on; a glyph's
// pairs may run on over following lines). False when the text is malformed
// or holds fewer than 95 glyphs or too many points.
bool leejhf(const char* texto, Fuente& fuente);

// Game font 1 (triplex), 2 (small) or 4 (gothic), read and mended on first
// use; nullptr for any other number.
const Fuente* fuentejuego(int numero);

// One stroke of a text, in screen pixels, both ends drawn.
using Trazador = void (*)(int x1, int y1, int x2, int y2);

// Hands every stroke of texto, drawn with its top-left corner at (x, y) in
// game font fuente at size tam, to traza. Returns the width in pixels the
// text advances; nothing happens for a font without glyphs.
int draw_text_strokes(int fuente, int tam, int x, int y, const char* texto, Trazador traza);
