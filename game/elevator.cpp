// The elevator: the well rises one row and a random row is pushed in at the bottom.
#include "game/elevator.h"

#include "display/cells.h"
#include "game/well.h"
#include "platform/random.h"

void autolift()
{
    for (int r = 1; r < WELL_ROWS; ++r) {
        for (int c = 0; c < WELL_COLUMNS; ++c) {
            matriz[r - 1][c] = matriz[r][c];
        }
    }
    // A gap test for every cell, and a colour only for the cells that get a brick.
    for (int c = 0; c < WELL_COLUMNS; ++c) {
        if (int32_t{random_value()} * 3 / 32768 == 0) {
            matriz[WELL_ROWS - 1][c] = EMPTY;
        } else {
            matriz[WELL_ROWS - 1][c] = static_cast<int8_t>(int32_t{random_value()} * 5 / 32768 + 1);
        }
    }
    pintazaldor();
}
