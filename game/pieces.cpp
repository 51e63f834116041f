// The piece catalogue, the random draw of the next piece and the mirror rule.
#include "game/pieces.h"

#include "game/state.h"
#include "platform/random.h"

// 0 to 6 the four-brick set; 7 to 17 drawn from the five-brick set; 18 to 26
// the mirror images of 9 to 17, reached only by the mirror key.
// clang-format off
constexpr uint8_t nladrillos[PIECE_COUNT] = {
    4, 4, 4, 4, 4, 4, 4,
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    5, 5, 5, 5, 5, 5, 5, 5, 5};

constexpr uint8_t npos[PIECE_COUNT] = {
    1, 2, 2, 2, 4, 4, 4,
    1, 2, 4, 4, 2, 4, 4, 4, 4, 4, 4,
    4, 4, 2, 4, 4, 4, 4, 4, 4};

// The brick tile of each piece, and the code it leaves in the well.
constexpr uint8_t pcolor[PIECE_COUNT] = {
    1, 4, 6, 3, 5, 3, 2,
    1, 0, 2, 3, 6, 5, 4, 7, 1, 6, 4,
    2, 3, 6, 5, 4, 7, 1, 6, 4};

// (x, y) of each brick, one orientation a line, zeros after the last.
// Orientation r + 1 is orientation r turned a quarter turn anticlockwise.
constexpr int8_t coord[PIECE_COUNT][40] = {
    // 0: square
    { 0, 0,   0, 1,   1, 0,   1, 1},
    // 1: straight four
    { 0, 0,   0, 1,   0, 2,   0, 3,
     -1, 1,   0, 1,   1, 1,   2, 1},
    // 2: Z-shape
    { 0, 0,   1, 0,   1, 1,   2, 1,
      1, 0,   0, 1,   1, 1,   0, 2},
    // 3: S-shape
    { 1, 0,   2, 0,   0, 1,   1, 1,
      0, 0,   0, 1,   1, 1,   1, 2},
    // 4: T-shape
    { 1, 0,   0, 1,   1, 1,   2, 1,
      1, 0,   0, 1,   1, 1,   1, 2,
      0, 0,   1, 0,   2, 0,   1, 1,
      1, 0,   1, 1,   2, 1,   1, 2},
    // 5: L-shape
    { 0, 0,   0, 1,   0, 2,   1, 2,
      2, 0,   0, 1,   1, 1,   2, 1,
      0, 0,   1, 0,   1, 1,   1, 2,
      0, 0,   1, 0,   2, 0,   0, 1},
    // 6: J-shape
    { 0, 0,   0, 1,   0, 2,   1, 0,
      0, 0,   0, 1,   1, 1,   2, 1,
      1, 0,   1, 1,   1, 2,   0, 2,
      0, 0,   1, 0,   2, 0,   2, 1},
    // 7: cross
    { 1, 0,   0, 1,   1, 1,   2, 1,   1, 2},
    // 8: straight five
    {-2, 2,  -1, 2,   0, 2,   1, 2,   2, 2,
      0, 0,   0, 1,   0, 2,   0, 3,   0, 4},
    // 9: P-shape
    { 0, 0,   0, 1,   1, 1,   1, 2,   0, 2,
      0, 1,   1, 1,   1, 2,   0, 2,  -1, 2,
      0, 1,   1, 1,   1, 2,   0, 2,   1, 3,
      0, 1,   1, 1,   1, 2,   0, 2,   2, 1},
    // 10: long L
    { 0, 0,   0, 1,   0, 2,   0, 3,   1, 3,
     -1, 2,   0, 2,   1, 2,   2, 2,   2, 1,
      0, 0,   1, 0,   1, 1,   1, 2,   1, 3,
     -1, 2,  -1, 1,   0, 1,   1, 1,   2, 1},
    // 11: Z-shape of five
    { 0, 0,   0, 1,   1, 1,   2, 1,   2, 2,
      2, 0,   1, 0,   1, 1,   1, 2,   0, 2},
    // 12: F-shape
    { 1, 0,   2, 0,   0, 1,   1, 1,   1, 2,
      0, 0,   0, 1,   1, 1,   2, 1,   1, 2,
      1, 0,   1, 1,   2, 1,   1, 2,   0, 2,
      1, 0,   0, 1,   1, 1,   2, 1,   2, 2},
    // 13: Y-shape
    { 2, 0,   2, 1,   1, 2,   2, 2,   2, 3,
      0, 1,   1, 1,   2, 1,   3, 1,   2, 2,
      1, 0,   1, 1,   2, 1,   1, 2,   1, 3,
      1, 1,   0, 2,   1, 2,   2, 2,   3, 2},
    // 14: U-shape
    { 0, 0,   0, 1,   1, 1,   2, 1,   2, 0,
      0, 0,   1, 0,   1, 1,   1, 2,   0, 2,
      0, 1,   0, 0,   1, 0,   2, 0,   2, 1,
      1, 0,   0, 0,   0, 1,   0, 2,   1, 2},
    // 15: long T
    { 1, 0,   1, 1,   0, 2,   1, 2,   2, 2,
      0, 1,   1, 1,   2, 0,   2, 1,   2, 2,
      0, 0,   1, 0,   2, 0,   1, 1,   1, 2,
      0, 0,   0, 1,   0, 2,   1, 1,   2, 1},
    // 16: W-shape
    { 0, 0,   1, 0,   1, 1,   2, 1,   2, 2,
      2, 0,   1, 0,   1, 1,   0, 1,   0, 2,
      0, 0,   0, 1,   1, 1,   1, 2,   2, 2,
      2, 0,   2, 1,   1, 1,   1, 2,   0, 2},
    // 17: V-shape
    { 2, 0,   1, 0,   0, 0,   0, 1,   0, 2,
      0, 0,   0, 1,   0, 2,   1, 2,   2, 2,
      2, 0,   2, 1,   2, 2,   1, 2,   0, 2,
      0, 0,   1, 0,   2, 0,   2, 1,   2, 2},
    // 18: mirror of 9
    { 0, 1,   1, 1,   1, 2,   0, 2,   1, 0,
      0, 1,   1, 1,   1, 2,   0, 2,  -1, 1,
      0, 1,   1, 1,   1, 2,   0, 2,   0, 3,
      0, 1,   1, 1,   1, 2,   0, 2,   2, 2},
    // 19: mirror of 10
    { 1, 0,   1, 1,   1, 2,   1, 3,   0, 3,
     -1, 1,   0, 1,   1, 1,   2, 1,   2, 2,
      1, 0,   0, 0,   0, 1,   0, 2,   0, 3,
     -1, 1,  -1, 2,   0, 2,   1, 2,   2, 2},
    // 20: mirror of 11
    { 2, 0,   2, 1,   1, 1,   0, 1,   0, 2,
      0, 0,   1, 0,   1, 1,   1, 2,   2, 2},
    // 21: mirror of 12
    { 1, 0,   0, 1,   1, 1,   1, 2,   2, 2,
      2, 0,   0, 1,   1, 1,   2, 1,   1, 2,
      0, 0,   1, 0,   1, 1,   2, 1,   1, 2,
      1, 0,   0, 1,   1, 1,   2, 1,   0, 2},
    // 22: mirror of 13
    { 1, 0,   1, 1,   1, 2,   2, 2,   1, 3,
      2, 1,   0, 2,   1, 2,   2, 2,   3, 2,
      2, 0,   1, 1,   2, 1,   2, 2,   2, 3,
      0, 1,   1, 1,   2, 1,   3, 1,   1, 2},
    // 23: mirror of 14
    { 0, 1,   0, 0,   1, 0,   2, 0,   2, 1,
      1, 0,   0, 0,   0, 1,   0, 2,   1, 2,
      0, 0,   0, 1,   1, 1,   2, 1,   2, 0,
      0, 0,   1, 0,   1, 1,   1, 2,   0, 2},
    // 24: mirror of 15
    { 0, 0,   1, 0,   2, 0,   1, 1,   1, 2,
      0, 0,   0, 1,   0, 2,   1, 1,   2, 1,
      1, 0,   1, 1,   0, 2,   1, 2,   2, 2,
      0, 1,   1, 1,   2, 0,   2, 1,   2, 2},
    // 25: mirror of 16
    { 0, 0,   0, 1,   1, 1,   1, 2,   2, 2,
      2, 0,   2, 1,   1, 1,   1, 2,   0, 2,
      0, 0,   1, 0,   1, 1,   2, 1,   2, 2,
      2, 0,   1, 0,   1, 1,   0, 1,   0, 2},
    // 26: mirror of 17
    { 0, 0,   0, 1,   0, 2,   1, 2,   2, 2,
      2, 0,   2, 1,   2, 2,   1, 2,   0, 2,
      0, 0,   1, 0,   2, 0,   2, 1,   2, 2,
      2, 0,   1, 0,   0, 0,   0, 1,   0, 2},
};
// clang-format on

namespace {

// Orientation of the mirror image, by the piece being mirrored: the shapes
// are not all stored from the same starting side, so the partner's matching
// orientation differs from piece to piece.
constexpr int8_t MIRROR_ORIENTATION[PIECE_COUNT][4] = {
    {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3},
    {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 3, 2, 1}, // 9
    {0, 3, 2, 1},                                                         // 10
    {0, 1, 2, 3},                                                         // 11
    {2, 1, 0, 3},                                                         // 12
    {0, 3, 2, 1},                                                         // 13
    {2, 1, 0, 3},                                                         // 14
    {2, 1, 0, 3},                                                         // 15
    {3, 2, 1, 0},                                                         // 16
    {2, 1, 0, 3},                                                         // 17
    {0, 3, 2, 1},                                                         // 18
    {0, 3, 2, 1},                                                         // 19
    {0, 1, 2, 3},                                                         // 20
    {2, 1, 0, 3},                                                         // 21
    {0, 3, 2, 1},                                                         // 22
    {2, 1, 0, 3},                                                         // 23
    {2, 1, 0, 3},                                                         // 24
    {3, 2, 1, 0},                                                         // 25
    {2, 1, 0, 3},                                                         // 26
};

} // namespace

uint8_t piece_from_random(int16_t r)
{
    // Every choice among N is r * N / 32768 in 32 bits: piece 0 of the small
    // set gets one generator value more than the others, piece 17 one fewer.
    if (zaldor == 255) {
        return static_cast<uint8_t>(static_cast<int32_t>(r) * 7 / 32768);
    }
    return static_cast<uint8_t>(static_cast<int32_t>(r) * 11 / 32768 + 7);
}

uint8_t pick_piece()
{
    return piece_from_random(random_value());
}

void mirror_piece(int16_t& m, int8_t& r)
{
    if (m <= 8 || m >= PIECE_COUNT) {
        return;
    }
    r = MIRROR_ORIENTATION[m][r & 3];
    m = m <= 17 ? static_cast<int16_t>(m + 9) : static_cast<int16_t>(m - 9);
}
