// The piece catalogue, the draw, the mirror rule and the collision test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "game/pieces.h"
#include "game/state.h"
#include "game/well.h"
#include "platform/random.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

Cells cells_of(int m, int r)
{
    Cells c;
    const int n = nladrillos[m];
    for (int i = 0; i < n; i++) {
        c.emplace_back(coord[m][r * n * 2 + 2 * i], coord[m][r * n * 2 + 2 * i + 1]);
    }
    return c;
}

// Moved so its leftmost column and top row are 0, and sorted: the shape alone.
Cells shape_of(Cells c)
{
    int minx = 99;
    int miny = 99;
    for (auto [x, y] : c) {
        minx = std::min(minx, x);
        miny = std::min(miny, y);
    }
    for (auto& [x, y] : c) {
        x -= minx;
        y -= miny;
    }
    std::sort(c.begin(), c.end());
    return c;
}

void empty_well()
{
    for (auto& row : matriz) {
        for (auto& cell : row) {
            cell = EMPTY;
        }
    }
}

} // namespace

TEST(Pieces, CatalogueTables)
{
    for (int m = 0; m < PIECE_COUNT; m++) {
        SCOPED_TRACE(m);
        EXPECT_EQ(nladrillos[m], m < 7 ? 4 : 5);
        EXPECT_TRUE(npos[m] == 1 || npos[m] == 2 || npos[m] == 4);
        EXPECT_LE(pcolor[m], 7);
        const int used = npos[m] * nladrillos[m] * 2;
        for (int k = 0; k < 40; k++) {
            if (k >= used) {
                EXPECT_EQ(coord[m][k], 0) << "past the last orientation, at " << k;
            } else if (k % 2 == 0) {
                EXPECT_GE(coord[m][k], -2);
                EXPECT_LE(coord[m][k], 3);
            } else {
                EXPECT_GE(coord[m][k], 0);
            }
        }
        for (int r = 0; r < npos[m]; r++) {
            Cells c = shape_of(cells_of(m, r));
            EXPECT_EQ(std::adjacent_find(c.begin(), c.end()), c.end()) << "two bricks on one cell";
        }
    }
    EXPECT_EQ(npos[0], 1);
    EXPECT_EQ(npos[7], 1);
    // Piece 8 lying down reaches two columns either side of its origin.
    EXPECT_EQ(coord[8][0], -2);
    EXPECT_EQ(coord[8][8], 2);
}

TEST(Pieces, EachOrientationTurnsAQuarterLeft)
{
    // On screen y grows downwards, so a quarter turn anticlockwise takes
    // (x, y) to (y, -x); the last orientation turns back into the first.
    for (int m = 0; m < PIECE_COUNT; m++) {
        for (int r = 0; r < npos[m]; r++) {
            Cells turned;
            for (auto [x, y] : cells_of(m, r)) {
                turned.emplace_back(y, -x);
            }
            EXPECT_EQ(shape_of(turned), shape_of(cells_of(m, (r + 1) % npos[m])))
                << "piece " << m << " orientation " << r;
        }
    }
}

TEST(Pieces, MirrorIsTheLeftToRightImage)
{
    for (int16_t m0 = 9; m0 < PIECE_COUNT; m0++) {
        for (int8_t r0 = 0; r0 < npos[m0]; r0++) {
            SCOPED_TRACE(testing::Message() << "piece " << m0 << " orientation " << int(r0));
            int16_t m = m0;
            int8_t r = r0;
            mirror_piece(m, r);
            ASSERT_EQ(m, m0 <= 17 ? m0 + 9 : m0 - 9);
            ASSERT_LT(r, npos[m]);
            EXPECT_EQ(pcolor[m], pcolor[m0]);

            // The image within the same columns, at the same origin, except
            // the one column the P-shape moves in its upright orientations.
            int shift = 0;
            if ((m0 == 9 && r0 == 1) || (m0 == 18 && r0 == 1)) {
                shift = 1;
            } else if ((m0 == 9 && r0 == 3) || (m0 == 18 && r0 == 3)) {
                shift = -1;
            }
            Cells before = cells_of(m0, r0);
            int left = 99;
            int right = -99;
            for (auto [x, y] : before) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
            Cells mirrored;
            for (auto [x, y] : before) {
                mirrored.emplace_back(left + right - x + shift, y);
            }
            std::sort(mirrored.begin(), mirrored.end());
            Cells after = cells_of(m, r);
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, mirrored);

            mirror_piece(m, r);
            EXPECT_EQ(m, m0);
            EXPECT_EQ(r, r0);
        }
    }
    for (int16_t m0 = 0; m0 <= 8; m0++) {
        int16_t m = m0;
        int8_t r = 0;
        mirror_piece(m, r);
        EXPECT_EQ(m, m0) << "piece " << m0 << " has no mirror partner";
        EXPECT_EQ(r, 0);
    }
}

TEST(Pieces, DrawSharesThePiecesEvenly)
{
    reset_game_state();
    struct Case {
        uint8_t piece_set;
        int first;
        int last;
        int odd_one;
        int difference;
    };
    // The four-brick set gives piece 0 one value more; the five-brick set
    // gives piece 17 one value fewer.
    for (Case c : {Case{255, 0, 6, 0, +1}, Case{1, 7, 17, 17, -1}}) {
        zaldor = c.piece_set;
        std::array<int, PIECE_COUNT> picks{};
        for (int r = 0; r <= 32767; r++) {
            const int m = piece_from_random(static_cast<int16_t>(r));
            ASSERT_GE(m, c.first) << "r " << r;
            ASSERT_LE(m, c.last) << "r " << r;
            picks[m]++;
        }
        const int common = picks[c.odd_one == c.first ? c.last : c.first];
        for (int m = c.first; m <= c.last; m++) {
            EXPECT_EQ(picks[m], m == c.odd_one ? common + c.difference : common) << "piece " << m;
        }
    }
    zaldor = 255;
    EXPECT_EQ(piece_from_random(4681), 0);
    EXPECT_EQ(piece_from_random(4682), 1);
    EXPECT_EQ(piece_from_random(32767), 6);
    zaldor = 1;
    EXPECT_EQ(piece_from_random(0), 7);
    EXPECT_EQ(piece_from_random(32767), 17);

    // The draw takes exactly one value from the game's generator.
    seed_random(4242);
    std::array<int16_t, 40> values{};
    for (auto& v : values) {
        v = random_value();
    }
    seed_random(4242);
    for (int16_t v : values) {
        EXPECT_EQ(pick_piece(), piece_from_random(v));
    }
}

TEST(Well, StraightFourBetweenTheWallsAndTheFloor)
{
    empty_well();
    for (int x = -3; x <= 12; x++) {
        EXPECT_EQ(chocapieza(1, 1, x, 0), x >= 1 && x <= 7 ? 0 : -1) << "lying, column " << x;
        for (int y = 0; y <= 19; y++) {
            const bool fits = x >= 0 && x <= 9 && y <= 16;
            EXPECT_EQ(chocapieza(1, 0, x, y), fits ? 0 : -1) << "upright, column " << x << " row " << y;
        }
    }
    // Lying, its bricks are all on the row under the origin.
    EXPECT_EQ(chocapieza(1, 1, 4, 18), 0);
    EXPECT_EQ(chocapieza(1, 1, 4, 19), -1);
    // The straight five reaches two columns either way of its origin.
    EXPECT_EQ(chocapieza(8, 0, 1, 0), -1);
    EXPECT_EQ(chocapieza(8, 0, 2, 0), 0);
    EXPECT_EQ(chocapieza(8, 0, 7, 0), 0);
    EXPECT_EQ(chocapieza(8, 0, 8, 0), -1);
}

TEST(Well, AnyBrickBlocks)
{
    for (int8_t code : {0, 1, 5, 7, 8, 9}) {
        SCOPED_TRACE(int(code));
        empty_well();
        matriz[10][5] = code;
        // The square covers its origin and the cells right and below it.
        EXPECT_EQ(chocapieza(0, 0, 4, 9), -1);
        EXPECT_EQ(chocapieza(0, 0, 5, 10), -1);
        EXPECT_EQ(chocapieza(0, 0, 3, 9), 0);
        EXPECT_EQ(chocapieza(0, 0, 6, 10), 0);
        EXPECT_EQ(chocapieza(0, 0, 5, 11), 0);
        // Centre, left arm and bottom arm of the cross on the cell.
        EXPECT_EQ(chocapieza(7, 0, 4, 9), -1);
        EXPECT_EQ(chocapieza(7, 0, 5, 9), -1);
        EXPECT_EQ(chocapieza(7, 0, 4, 8), -1);
        EXPECT_EQ(chocapieza(7, 0, 2, 9), 0);
        EXPECT_EQ(chocapieza(7, 0, 4, 11), 0);
    }
}
