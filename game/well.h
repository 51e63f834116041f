// The well: its rows and columns, where it stands on the screen, what its cells hold, and the collision test.
#pragma once
#include <cstdint>

// Row 0 is at the top.
constexpr int WELL_ROWS = 20;
constexpr int WELL_COLUMNS = 10;

// The well's top left cell on the screen's grid of cells; the columns left
// of it hold the next-piece window.
constexpr int WELL_LEFT = 16;
constexpr int WELL_TOP = 3;

// A cell holds a brick's code (0 to 9, the colours of the pieces among
// them), or EMPTY: every code above the lasting brick's is no brick.
constexpr int8_t EMPTY = 99;
// Holds itself and every brick above it in place when a row under it is cleared.
constexpr int8_t ANCHORED_BRICK = 8;
// Keeps its column in place when its row is cleared; a row of them alone goes.
constexpr int8_t LASTING_BRICK = 9;
// The tile that sweeps the empty rows at the end of a level; never in the well.
constexpr int8_t SWEEP_BRICK = 10;

extern int8_t matriz[WELL_ROWS][WELL_COLUMNS];

// 0 when piece m in orientation r fits with its origin at well column x, row y;
// -1 when a brick would leave the well or lands on a brick.
int16_t chocapieza(int16_t m, int16_t r, int16_t x, int16_t y);
