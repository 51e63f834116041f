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

    // With e = 12, m is 6 and the frame's first two arguments come to 185 and 29, the header's
    // WELL_FRAME_X and WELL_FRAME_Y.
    const int m = e / 2;
    recuadro(15 * e + m - 1, 2 * e + m - 1, 11 * e + 1, 21 * e + 1, m, 1, 3, 15, 0);
    for (int row = 0; row < WELL_ROWS; row++) {
        for (int column = 0; column < WELL_COLUMNS; column++) {
            // Only the bottom s.altura rows take the preset's codes; a preset height of 0 leaves
            // every cell EMPTY.
            const uint8_t brick_code = row >= WELL_ROWS - s.altura ? s.pantalla[row][column] : EMPTY;
            const auto x = static_cast<int16_t>(column + WELL_LEFT);
            const auto y = static_cast<int16_t>(row + WELL_TOP);
            // Codes above LASTING_BRICK are cleared to the background instead of painted as
            // bricks.
            if (brick_code <= LASTING_BRICK) {
                pintaladrillo(x, y, brick_code);
            } else {
                borraladrillo(x, y);
            }
        }
    }
}
