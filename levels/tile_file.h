// The 32 tiles of the tile file: 21 backgrounds and 11 bricks.
#pragma once
#include <cstdint>

constexpr int BACKGROUND_COUNT = 21;
constexpr int BRICK_COUNT = 11;
constexpr int TILE_BYTES = 102;

extern uint8_t bitnada[BACKGROUND_COUNT][TILE_BYTES];
extern uint8_t bitbrick[BRICK_COUNT][TILE_BYTES];

// Reads "evgraph.dat"; prints its message and returns false when missing.
bool read_tile_file();
