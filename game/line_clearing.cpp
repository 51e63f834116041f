// Clearing full rows (with the anchored 8 and lasting 9 bricks) and settling the lasting bricks.
#include "game/line_clearing.h"
#include "display/cells.h"
#include "game/state.h"
#include "game/well.h"

// The miniature of the level being played.
static int16_t current_miniature_slot()
{
    return static_cast<int16_t>((level - 1) % 3);
}

static bool row_is_full(int t)
{
    for (int c = 0; c < 10; ++c) {
        if (matriz[t][c] == EMPTY) {
            return false;
        }
    }
    return true;
}

static bool row_is_all_lasting(int t)
{
    for (int c = 0; c < 10; ++c) {
        if (matriz[t][c] != 9) {
            return false;
        }
    }
    return true;
}

// Column c drops one row into row t; an anchored brick holds up itself and
// everything above it, leaving a hole right under it.
static void drop_column(int c, int t)
{
    for (int k = t; k >= 0; --k) {
        if (k > 0 && matriz[k - 1][c] == 8) {
            matriz[k][c] = EMPTY;
            return;
        }
        matriz[k][c] = k > 0 ? matriz[k - 1][c] : EMPTY;
    }
}

static void flash_full_rows()
{
    const int16_t miniature_slot = current_miniature_slot();
    for (int flash = 0; flash < 5; ++flash) {
        for (int t = 0; t < 20; ++t) {
            if (!row_is_full(t)) {
                continue;
            }
            // The column after a lasting brick is left lit during the flash.
            int c = 0;
            while (c < 10) {
                borraladrillo(static_cast<int16_t>(c + 16), static_cast<int16_t>(t + 3));
                ladrillonegro(static_cast<int16_t>(c + 16), static_cast<int16_t>(t + 3), miniature_slot);
                c += matriz[t][c] == 9 ? 2 : 1;
            }
        }
        for (int t = 0; t < 20; ++t) {
            if (!row_is_full(t)) {
                continue;
            }
            for (int c = 0; c < 10; ++c) {
                pintaladrillo(static_cast<int16_t>(c + 16), static_cast<int16_t>(t + 3), matriz[t][c]);
                ladrillo(static_cast<int16_t>(c + 16), static_cast<int16_t>(t + 3), matriz[t][c], miniature_slot);
            }
        }
    }
}

int16_t borralineas()
{
    flash_full_rows();

    int16_t removed = 0;
    for (int t = 0; t < 20; ++t) {
        if (row_is_all_lasting(t)) {
            for (int c = 0; c < 10; ++c) {
                drop_column(c, t);
            }
            ++removed;
        }
        // A lasting brick keeps its column in place; the row may be full
        // again afterwards and waits for the next call.
        if (row_is_full(t)) {
            for (int c = 0; c < 10; ++c) {
                if (matriz[t][c] != 9) {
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
    for (int c = 0; c < 10; ++c) {
        int s = 19;
        while (s > 0) {
            int k = s;
            while (k <= 19 && matriz[k][c] == EMPTY && matriz[k - 1][c] == 9) {
                for (int i = k; i > 0; --i) {
                    matriz[i][c] = matriz[i - 1][c];
                }
                matriz[0][c] = EMPTY;
                ++k;
                s = 19;
            }
            --s;
        }
    }
    pintazaldor();
}
