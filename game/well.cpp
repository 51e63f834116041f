// The well and the collision test of a piece against it.
#include "game/well.h"

#include "game/pieces.h"

int8_t matriz[WELL_ROWS][WELL_COLUMNS];

int16_t chocapieza(int16_t m, int16_t r, int16_t x, int16_t y)
{
    const int n = nladrillos[m];
    const int8_t* brick = &coord[m][r * n * 2];
    for (int i = 0; i < n; i++) {
        const int column = x + brick[2 * i];
        const int row = y + brick[2 * i + 1];
        // Bounds first, so no cell outside the well is ever read. No offset
        // points upwards and the origin is never above row 0, so the top
        // needs no test.
        if (column < 0 || column >= WELL_COLUMNS || row >= WELL_ROWS) {
            return -1;
        }
        if (matriz[row][column] != EMPTY) {
            return -1;
        }
    }
    return 0;
}
