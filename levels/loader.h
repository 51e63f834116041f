// The loader: the tile file, then the level file into the level table.
#pragma once
#include <cstdint>

// Returns the number of errors (32 bits: a faulty file may hold more than
// 32767); prints its messages on the console.
int32_t cargador();
