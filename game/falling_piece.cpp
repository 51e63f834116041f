// The life of one falling piece: entry, defects, the polling passes, the fall and the landing.
#include "game/falling_piece.h"
#include "display/cells.h"
#include "display/play_screen.h"
#include "game/pieces.h"
#include "game/state.h"
#include "game/well.h"
#include "levels/level_table.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/random.h"

int16_t landed_piece;
int8_t landed_orientation;
int8_t landed_column;
int8_t landed_row;
uint8_t over_reason = 255;

// A new piece enters with its origin here, on the top row.
constexpr int8_t ENTRY_COLUMN = 4;

// One of n choices from one random value: the product fits in 32 bits.
static int16_t random_choice(int32_t n)
{
    return static_cast<int16_t>(int32_t{random_value()} * n / 32768);
}

// Piece 8 reaches two columns left of its origin, so the window shows it one further right.
static int16_t preview_column(int16_t m)
{
    return m == 8 ? 8 : 7;
}

static int8_t wrap_orientation(int16_t m, int8_t r)
{
    if (r == npos[m]) {
        return 0;
    }
    if (r < 0) {
        return static_cast<int8_t>(npos[m] - 1);
    }
    return r;
}

int16_t caeunapieza()
{
    int16_t fall_count = static_cast<int16_t>(speed);
    int8_t col = ENTRY_COLUMN;
    int8_t row = 0;
    int8_t r = 0;

    borrapieza(newpiece, 0, preview_column(newpiece), 4);
    int16_t m = newpiece;
    int16_t shown_piece = m;
    int8_t shown_orientation = 0;
    int8_t shown_column = ENTRY_COLUMN;
    int8_t shown_row = 0;

    // The chance of a defect is drawn at every new piece while none is
    // pending, even on levels without defects: later draws depend on it.
    if (typefaulties <= 2) {
        --typefaulties;
        if (typefaulties == 0) {
            typefaulties = 255;
        }
    }
    pintafaulties(0);
    if (typefaulties == 255) {
        if (random_choice(freqfaulties) == 0 && faulties == 1) {
            typefaulties = 2;
            pintafaulties(15);
        }
    }

    newpiece = pick_piece();
    pintapieza(newpiece, 0, preview_column(newpiece), 4);
    pintapieza(m, 0, WELL_LEFT + ENTRY_COLUMN, WELL_TOP);

    while (chocapieza(m, r, col, row) == 0) {
        for (;;) {
            if (m != shown_piece || r != shown_orientation || col != shown_column || row != shown_row) {
                borrapieza(shown_piece, shown_orientation, shown_column + WELL_LEFT, shown_row + WELL_TOP);
                pintapieza(m, r, col + WELL_LEFT, row + WELL_TOP);
                shown_piece = m;
                shown_orientation = r;
                shown_column = col;
                shown_row = row;
            }

            if (faulties == 1 && typefaulties == 1 && random_choice(300) == 1) {
                const int8_t saved_orientation = r;
                const int8_t saved_column = col;
                const int8_t saved_row = row;
                r = wrap_orientation(m, static_cast<int8_t>(r + random_choice(3) - 1));
                col = static_cast<int8_t>(col + random_choice(3) - 1);
                row = static_cast<int8_t>(row + random_choice(2));
                if (chocapieza(m, r, col, row) != 0) {
                    r = saved_orientation;
                    col = saved_column;
                    row = saved_row;
                }
            }

            wait_ms(1);

            bool blocked = false;
            if (key_waiting()) {
                uint8_t k = read_key();
                if (k == 0) {
                    k = read_key();
                }
                if (typefaulties != 1 && (k == keygiroi || k == keygirod || k == keydcha || k == keyizq)) {
                    const int8_t saved_orientation = r;
                    const int8_t saved_column = col;
                    if (k == keygiroi) {
                        r = wrap_orientation(m, static_cast<int8_t>(r + 1));
                    } else if (k == keygirod) {
                        r = wrap_orientation(m, static_cast<int8_t>(r - 1));
                    }
                    if (k == keyizq) {
                        --col;
                    } else if (k == keydcha) {
                        ++col;
                    }
                    if (chocapieza(m, r, col, row) != 0) {
                        r = saved_orientation;
                        col = saved_column;
                    }
                } else if (typefaulties != 1 && k == keybaj) {
                    ++row;
                    if (chocapieza(m, r, col, row) != 0) {
                        --row;
                        blocked = true;
                    }
                } else if (typefaulties != 1 && k == keymirror && m > 8) {
                    const int16_t saved_piece = m;
                    const int8_t saved_orientation = r;
                    mirror_piece(m, r);
                    if (chocapieza(m, r, col, row) != 0) {
                        m = saved_piece;
                        r = saved_orientation;
                    }
                } else {
                    if (k == keysound) {
                        sonido = sonido == 255 ? 1 : 255;
                        report_settings();
                    }
                    if (k == keyquit) {
                        // The piece stays drawn and is never written into the well.
                        over_reason = 1;
                        return -1;
                    }
                }
            }

            // A down key against the pile lands the piece without waiting for the count.
            if (blocked) {
                break;
            }
            if (fall_count >= 600) {
                ++fall_count;
                break;
            }
            ++fall_count;
        }

        // A move down made in this pass takes the place of the fall.
        if (row == shown_row) {
            ++row;
        }
        fall_count = static_cast<int16_t>(speed);
    }

    if (row == 0) {
        pintapieza(m, r, col + WELL_LEFT, row + WELL_TOP);
        over_reason = 255;
        return -1;
    }
    --row;
    pintapieza(m, r, col + WELL_LEFT, row + WELL_TOP);

    speed = speed + (600 - speed) * int32_t{scr[level].aceleracion} / 600;
    pintaspeed();

    const int n = nladrillos[m];
    const int base = r * n * 2;
    for (int i = 0; i < n; ++i) {
        const int x = col + coord[m][base + 2 * i];
        const int y = row + coord[m][base + 2 * i + 1];
        matriz[y][x] = static_cast<int8_t>(pcolor[m]);
    }

    landed_piece = m;
    landed_orientation = r;
    landed_column = col;
    landed_row = row;
    return 0;
}
