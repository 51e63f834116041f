// Clearing full rows (with the anchored and lasting bricks) and settling the lasting bricks.
#include "game/line_clearing.h"

#include "display/cells.h"
#include "game/state.h"
#include "game/well.h"

namespace {

bool row_is_full(int t)
{
    for (int c = 0; c < WELL_COLUMNS; ++c) {
        if (matriz[t][c] == EMPTY) {
            return false;
        }
    }
    return true;
}

bool row_is_all_lasting(int t)
{
    for (int c = 0; c < WELL_COLUMNS; ++c) {
        if (matriz[t][c] != LASTING_BRICK) {
            return false;
        }
    }
    return true;
}

// Column c drops one row into row t; an anchored brick holds up itself and
// everything above it, leaving a hole right under it.
void drop_column(int c, int t)
{
    for (int k = t; k >= 0; --k) {
        if (k > 0 && matriz[k - 1][c] == ANCHORED_BRICK) {
            matriz[k][c] = EMPTY;
            return;
        }
        matriz[k][c] = k > 0 ? matriz[k - 1][c] : EMPTY;
    }
}

void flash_full_rows()
{
    const int16_t miniature_slot = current_miniature_slot();
    for (int flash = 0; flash < 5; ++flash) {
        for (int t = 0; t < WELL_ROWS; ++t) {
            if (!row_is_full(t)) {
                continue;
            }
            // The column after a lasting brick is left lit during the flash.
            int c = 0;
            while (c < WELL_COLUMNS) {
                borraladrillo(static_cast<int16_t>(c + WELL_LEFT), static_cast<int16_t>(t + WELL_TOP));
                ladrillonegro(static_cast<int16_t>(c + WELL_LEFT), static_cast<int16_t>(t + WELL_TOP), miniature_slot);
                c += matriz[t][c] == LASTING_BRICK ? 2 : 1;
            }
        }
        for (int t = 0; t < WELL_ROWS; ++t) {
            if (!row_is_full(t)) {
                continue;
            }
            for (int c = 0; c < WELL_COLUMNS; ++c) {
                pintaladrillo(static_cast<int16_t>(c + WELL_LEFT), static_cast<int16_t>(t + WELL_TOP), matriz[t][c]);
                ladrillo(static_cast<int16_t>(c + WELL_LEFT), static_cast<int16_t>(t + WELL_TOP), matriz[t][c],
                         miniature_slot);
            }
        }
    }
}

} // namespace

int16_t borralineas()
{
    flash_full_rows();

    int16_t removed = 0;
    for (int t = 0; t < WELL_ROWS; ++t) {
        if (row_is_all_lasting(t)) {
            for (int c = 0; c < WELL_COLUMNS; ++c) {
                drop_column(c, t);
            }
            ++removed;
        }
        // A lasting brick keeps its column in place; the row may be full
        // again afterwards and waits for the next call.
        if (row_is_full(t)) {
            for (int c = 0; c < WELL_COLUMNS; ++c) {
                if (matriz[t][c] != LASTING_BRICK) {
                    drop_column(c, t);
                }
            }
            ++removed;
        }
    }

    reajuste();
    return removed;
}

void reajuste()
{
    for (int c = 0; c < WELL_COLUMNS; ++c) {
        int s = WELL_ROWS - 1;
        while (s > 0) {
            int k = s;
            while (k < WELL_ROWS && matriz[k][c] == EMPTY && matriz[k - 1][c] == LASTING_BRICK) {
                for (int i = k; i > 0; --i) {
                    matriz[i][c] = matriz[i - 1][c];
                }
                matriz[0][c] = EMPTY;
                ++k;
                s = WELL_ROWS - 1;
            }
            --s;
        }
    }
    pintazaldor();
}
