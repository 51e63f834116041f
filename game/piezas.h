// The piece catalogue: 27 pieces, their orientations, colours and bricks.
#pragma once
#include <cstdint>

constexpr int NPIEZAS = 27;

extern const uint8_t nladrillos[NPIEZAS];
extern const uint8_t npos[NPIEZAS];
extern const uint8_t pcolor[NPIEZAS];
// Piece m, orientation r, brick i: x at coord[m][r * nladrillos[m] * 2 + 2 * i],
// y right after it.
extern const int8_t coord[NPIEZAS][40];

// Draws a piece of the current set (zaldor) with one random value.
uint8_t sacapieza();
// The piece that the random value r (0 to 32767) draws from the current set.
uint8_t sacadeazar(int16_t r);

// Mirrors piece m (above 8) in orientation r: orientation first, by the old
// piece number, then the piece number.
void espejo(int16_t& m, int8_t& r);
