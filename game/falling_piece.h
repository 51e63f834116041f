// The life of one falling piece, from its entry to its landing.
#pragma once
#include <cstdint>

// 0 when the piece has landed and been written into the well; -1 when the
// game is over (no room at the start, or the quit key).
int16_t caeunapieza();

// The last landed piece as it was written into the well, for the trace.
extern int16_t landed_piece;
extern int8_t landed_orientation;
extern int8_t landed_column;
extern int8_t landed_row;

// Why the last -1 came: 1 the quit key, 255 no room at the start.
extern uint8_t over_reason;
