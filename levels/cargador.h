// The loader: the tile file, then the level file into the level table.
#pragma once
#include <cstdint>

// Returns the number of errors; prints its messages on the console.
int16_t cargador();
