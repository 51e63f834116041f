// The piece catalogue: 27 pieces, their orientations, colours and bricks.
#pragma once
#include <cstdint>

constexpr int PIECE_COUNT = 27;

extern const uint8_t nladrillos[PIECE_COUNT];
extern const uint8_t npos[PIECE_COUNT];
extern const uint8_t pcolor[PIECE_COUNT];
// Piece m, orientation r, brick i: x at coord[m][r * nladrillos[m] * 2 + 2 * i],
// y right after it.
extern const int8_t coord[PIECE_COUNT][40];

// Draws a piece of the current set (zaldor) with one random value.
uint8_t pick_piece();
// The piece that the random value r (0 to 32767) draws from the current set.
uint8_t piece_from_random(int16_t r);

// Mirrors piece m (above 8) in orientation r: orientation first, by the old
// piece number, then the piece number.
void mirror_piece(int16_t& m, int8_t& r);
