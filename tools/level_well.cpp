// One level's preset well painted into page 0 with the game's painters.
#include "tools/level_well.h"

#include <cstdint>

#include "display/cells.h"
#include "display/graphics_setup.h"
#include "game/state.h"
#include "game/well.h"
#include "levels/level_table.h"

void paint_level_well(int n)
{
    level = static_cast<uint8_t>(n);
    const scrrec& s = scr[n];

    const int m = e / 2;
    recuadro(15 * e + m - 1, 2 * e + m - 1, 11 * e + 1, 21 * e + 1, m, 1, 3, 15, 0);
    for (int row = 0; row < 20; row++) {
        for (int column = 0; column < 10; column++) {
            const uint8_t brick_code = row >= 20 - s.altura ? s.pantalla[row][column] : EMPTY;
            if (brick_code <= 9) {
                pintaladrillo(static_cast<int16_t>(column + 16), static_cast<int16_t>(row + 3), brick_code);
            } else {
                borraladrillo(static_cast<int16_t>(column + 16), static_cast<int16_t>(row + 3));
            }
        }
    }
}
