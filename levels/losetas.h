// The 32 tiles of the tile file: 21 backgrounds and 11 bricks.
#pragma once
#include <cstdint>

constexpr int NFONDOS = 21;
constexpr int NLADRILLOS = 11;
constexpr int TAMIMAGEN = 102;

extern uint8_t bitnada[NFONDOS][TAMIMAGEN];
extern uint8_t bitbrick[NLADRILLOS][TAMIMAGEN];

// Reads "evgraph.dat"; prints its message and returns false when missing.
bool leelosetas();
