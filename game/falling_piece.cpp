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

namespace {

// A new piece enters with its origin here, on the top row.
constexpr int8_t ENTRY_COLUMN = 4;

// The falling piece: its number (the mirror key changes it), its orientation,
// and its origin's column and row in the well.
struct Piece {
    int16_t m;
    int8_t r;
    int8_t col;
    int8_t row;

    bool operator==(const Piece&) const = default;
};

bool fits(const Piece& p)
{
    return chocapieza(p.m, p.r, p.col, p.row) == 0;
}

void paint(const Piece& p)
{
    pintapieza(p.m, p.r, p.col + WELL_LEFT, p.row + WELL_TOP);
}

// One of n choices from one random value: the product fits in 32 bits.
int16_t random_choice(int32_t n)
{
    return static_cast<int16_t>(int32_t{random_value()} * n / 32768);
}

// Piece 8 reaches two columns left of its origin, so the window shows it one further right.
int16_t preview_column(int16_t m)
{
    return m == 8 ? 8 : 7;
}

int8_t wrap_orientation(int16_t m, int8_t r)
{
    if (r == npos[m]) {
        return 0;
    }
    if (r < 0) {
        return static_cast<int8_t>(npos[m] - 1);
    }
    return r;
}

// A defective piece wanders by itself: a turn either way, a column either
// way and a row down, drawn in that order; where it would not fit, it stays.
void wander(Piece& p)
{
    Piece moved = p;
    moved.r = wrap_orientation(p.m, static_cast<int8_t>(p.r + random_choice(3) - 1));
    moved.col = static_cast<int8_t>(p.col + random_choice(3) - 1);
    moved.row = static_cast<int8_t>(p.row + random_choice(2));
    if (fits(moved)) {
        p = moved;
    }
}

// An extended key is known by its scan code alone.
uint8_t read_play_key()
{
    const uint8_t k = read_key();
    return k == 0 ? read_key() : k;
}

bool turns_or_shifts(uint8_t k)
{
    return k == keygiroi || k == keygirod || k == keydcha || k == keyizq;
}

// The rotate and side keys, taken together when a player gave one key two
// of these jobs; kept only where the piece then fits.
void turn_or_shift(uint8_t k, Piece& p)
{
    Piece moved = p;
    if (k == keygiroi) {
        moved.r = wrap_orientation(p.m, static_cast<int8_t>(p.r + 1));
    } else if (k == keygirod) {
        moved.r = wrap_orientation(p.m, static_cast<int8_t>(p.r - 1));
    }
    if (k == keyizq) {
        --moved.col;
    } else if (k == keydcha) {
        ++moved.col;
    }
    if (fits(moved)) {
        p = moved;
    }
}

// The down key: a row down. False when the pile is under the piece.
bool move_down(Piece& p)
{
    Piece moved = p;
    ++moved.row;
    if (!fits(moved)) {
        return false;
    }
    p = moved;
    return true;
}

// The mirror key turns a piece of five into its mirror image where that fits.
void mirror(Piece& p)
{
    Piece moved = p;
    mirror_piece(moved.m, moved.r);
    if (fits(moved)) {
        p = moved;
    }
}

// What a key does to the falling piece; a defective piece obeys only the
// sound and quit keys. False when it ends the game. blocked: the down key
// found the pile.
bool obey_key(uint8_t k, Piece& p, bool& blocked)
{
    const bool steerable = typefaulties != 1;
    if (steerable && turns_or_shifts(k)) {
        turn_or_shift(k, p);
    } else if (steerable && k == keybaj) {
        blocked = !move_down(p);
    } else if (steerable && k == keymirror && p.m > 8) {
        mirror(p);
    } else {
        if (k == keysound) {
            sonido = sonido == 255 ? 1 : 255;
            report_settings();
        }
        if (k == keyquit) {
            return false;
        }
    }
    return true;
}

} // namespace

int16_t caeunapieza()
{
    int16_t fall_count = static_cast<int16_t>(speed);
    Piece p{newpiece, 0, ENTRY_COLUMN, 0};
    Piece shown = p;
    borrapieza(newpiece, 0, preview_column(newpiece), 4);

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
    paint(p);

    while (fits(p)) {
        for (;;) {
            if (p != shown) {
                borrapieza(shown.m, shown.r, shown.col + WELL_LEFT, shown.row + WELL_TOP);
                paint(p);
                shown = p;
            }

            if (faulties == 1 && typefaulties == 1 && random_choice(300) == 1) {
                wander(p);
            }

            wait_ms(1);

            bool blocked = false;
            if (key_waiting() && !obey_key(read_play_key(), p, blocked)) {
                // The piece stays drawn and is never written into the well.
                over_reason = 1;
                return -1;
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
        if (p.row == shown.row) {
            ++p.row;
        }
        fall_count = static_cast<int16_t>(speed);
    }

    if (p.row == 0) {
        paint(p);
        over_reason = 255;
        return -1;
    }
    --p.row;
    paint(p);

    speed = speed + (600 - speed) * int32_t{scr[level].aceleracion} / 600;
    pintaspeed();

    const int n = nladrillos[p.m];
    const int base = p.r * n * 2;
    for (int i = 0; i < n; ++i) {
        const int x = p.col + coord[p.m][base + 2 * i];
        const int y = p.row + coord[p.m][base + 2 * i + 1];
        matriz[y][x] = static_cast<int8_t>(pcolor[p.m]);
    }

    landed_piece = p.m;
    landed_orientation = p.r;
    landed_column = p.col;
    landed_row = p.row;
    return 0;
}
