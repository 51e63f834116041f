// The placement bot's common ground: a piece's place, the miniature it is seen in, the well after a drop, and the plan with the key it sends next.
//
// A bot finds the falling piece with what it sees and values each drop its
// own way; one pair of eyes, the miniature's, is here for the bots that
// share it.
#pragma once
#include <cstdint>
#include <cstring>

#include "display/cells.h"
#include "game/pieces.h"
#include "game/state.h"
#include "game/well.h"
#include "platform/graphics.h"

// A piece, its orientation, and the well cell of its origin.
struct Placement {
    int16_t m;
    int8_t r;
    int8_t col;
    int8_t row;
};

inline int brick_x(const Placement& p, int i)
{
    return p.col + coord[p.m][p.r * nladrillos[p.m] * 2 + 2 * i];
}
inline int brick_y(const Placement& p, int i)
{
    return p.row + coord[p.m][p.r * nladrillos[p.m] * 2 + 2 * i + 1];
}
inline bool fits(const Placement& p)
{
    return chocapieza(p.m, p.r, p.col, p.row) == 0;
}

// The colour page 0 shows at a well cell in the miniature of the level being played.
inline uint8_t miniature_colour(const uint8_t* page, int row, int col)
{
    return page[(32 + 4 * row + 1) * SCREEN_WIDTH + 360 + 60 * current_miniature_slot() + 4 * col + 1];
}

// The pieces that can be falling: the seven of the plain game, or the rest.
inline int first_piece()
{
    return zaldor == 255 ? 0 : 7;
}
inline int last_piece()
{
    return zaldor == 255 ? 6 : PIECE_COUNT - 1;
}

// The well after dropping the piece at p into w: written, full rows taken
// out. Gives the rows cleared; own_bricks counts the piece's bricks in them.
inline int drop_into(const Placement& p, int8_t w[WELL_ROWS][WELL_COLUMNS], int& own_bricks)
{
    std::memcpy(w, matriz, sizeof matriz);
    const int n = nladrillos[p.m];
    for (int i = 0; i < n; i++) {
        w[brick_y(p, i)][brick_x(p, i)] = static_cast<int8_t>(pcolor[p.m]);
    }
    int full_rows = 0;
    own_bricks = 0;
    for (int row = 0; row < WELL_ROWS; row++) {
        bool full = true;
        for (int col = 0; col < WELL_COLUMNS; col++) {
            full = full && w[row][col] != EMPTY;
        }
        if (full) {
            full_rows++;
            for (int i = 0; i < n; i++) {
                own_bricks += brick_y(p, i) == row;
            }
            std::memmove(w[1], w[0], static_cast<size_t>(row) * WELL_COLUMNS);
            std::memset(w[0], EMPTY, WELL_COLUMNS);
        }
    }
    return full_rows;
}

// Only these pieces change shape in the mirror; the others are only renumbered.
inline bool is_chiral(int16_t m)
{
    return (m >= 9 && m <= 13) || (m >= 18 && m <= 22);
}

// Higher is better: how a bot values the piece dropped at a place.
using DropValue = double (*)(const Placement& dropped);

// The best place among every orientation and column the keys can reach from
// where the piece is (mirror first, then turns, then moves, in the order the
// keys are sent); where it is when nothing reachable does better.
inline Placement best_placement(const Placement& now, DropValue value_of)
{
    double best = -1e18;
    Placement target = now;
    for (int mirrored = 0; mirrored < (is_chiral(now.m) ? 2 : 1); mirrored++) {
        Placement start = now;
        if (mirrored == 1) {
            mirror_piece(start.m, start.r);
            if (!fits(start)) {
                continue;
            }
        }
        Placement turned = start;
        for (int turns = 0; turns < npos[start.m]; turns++) {
            if (turns > 0) {
                turned.r = static_cast<int8_t>((turned.r + 1) % npos[turned.m]);
                if (!fits(turned)) {
                    break;
                }
            }
            for (int step : {-1, 1}) {
                Placement moved = turned;
                while (fits(moved)) {
                    Placement dropped = moved;
                    while (fits(dropped)) {
                        dropped.row++;
                    }
                    dropped.row--;
                    const double v = value_of(dropped);
                    if (v > best) {
                        best = v;
                        target = dropped;
                    }
                    moved.col = static_cast<int8_t>(moved.col + step);
                }
            }
        }
    }
    return target;
}

// Where the bot is taking the falling piece, and the well it chose that for.
struct Plan {
    bool made = false;
    int8_t well_seen[WELL_ROWS][WELL_COLUMNS];
    Placement target{};
};

// The key that brings the piece seen one step nearer its place, choosing the
// place afresh whenever the well is not the one the plan was made for.
inline uint8_t next_key(Plan& plan, const Placement& seen, DropValue value_of)
{
    if (!plan.made || std::memcmp(plan.well_seen, matriz, sizeof plan.well_seen) != 0) {
        plan.target = best_placement(seen, value_of);
        std::memcpy(plan.well_seen, matriz, sizeof plan.well_seen);
        plan.made = true;
    }
    const Placement& t = plan.target;
    if (seen.m != t.m) {
        return keymirror;
    }
    if (seen.r != t.r) {
        return keygiroi;
    }
    if (seen.col < t.col) {
        return keydcha;
    }
    if (seen.col > t.col) {
        return keyizq;
    }
    return keybaj;
}

// The falling piece as painted in the current miniature, or false when no piece is in sight.
inline bool find_piece_in_miniature(Placement& seen)
{
    const uint8_t* page = page_pixels(0);
    bool painted[WELL_ROWS][WELL_COLUMNS] = {};
    int count = 0;
    for (int row = 0; row < WELL_ROWS; row++) {
        for (int col = 0; col < WELL_COLUMNS; col++) {
            if (matriz[row][col] == EMPTY && miniature_colour(page, row, col) != 0) {
                painted[row][col] = true;
                count++;
            }
        }
    }
    for (int16_t m = static_cast<int16_t>(first_piece()); m <= last_piece(); m++) {
        if (nladrillos[m] != count) {
            continue;
        }
        for (int8_t r = 0; r < npos[m]; r++) {
            for (int8_t row = 0; row < WELL_ROWS; row++) {
                // An origin may lie left of every brick, or right of it.
                for (int8_t col = -3; col < 12; col++) {
                    const Placement p{m, r, col, row};
                    bool matches = true;
                    for (int i = 0; i < count && matches; i++) {
                        const int x = brick_x(p, i);
                        const int y = brick_y(p, i);
                        matches = x >= 0 && x < WELL_COLUMNS && y < WELL_ROWS && painted[y][x] &&
                            miniature_colour(page, y, x) == pcolor[m] + 8;
                    }
                    if (matches) {
                        seen = p;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}
