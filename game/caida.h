// The life of one falling piece, from its entry to its landing.
#pragma once
#include <cstdint>

// 0 when the piece has landed and been written into the well; -1 when the
// game is over (no room at the start, or the quit key).
int16_t caeunapieza();
