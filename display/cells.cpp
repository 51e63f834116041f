// Painting well cells, pieces, the whole well and the three miniature wells.
#include "display/cells.h"

#include "game/pieces.h"
#include "game/state.h"
#include "game/well.h"
#include "levels/level_table.h"
#include "levels/tile_file.h"
#include "platform/graphics.h"

namespace {

// The miniature slot of the level being played.
int16_t current_slot()
{
    return static_cast<int16_t>((level - 1) % 3);
}

// Screen grid columns from 16 on are the well's; the others hold the
// next-piece window, whose bricks have no miniature.
constexpr int16_t FIRST_WELL_COLUMN = 16;

} // namespace

void pintaladrillo(int16_t x, int16_t y, int16_t brick_code)
{
    putimage(x * e, y * e, bitbrick[brick_code], 0, TILE_BYTES);
}

void borraladrillo(int16_t x, int16_t y)
{
    // The tile goes by pixel column: everything left of x = 131 is the
    // next-piece window, which always shows background 0.
    if (x * e <= 130) {
        putimage(x * e, y * e, bitnada[0], 0, TILE_BYTES);
    } else {
        putimage(x * e, y * e, bitnada[scr[level].fondo], 0, TILE_BYTES);
    }
}

void ladrillo(int16_t x, int16_t y, int16_t brick_code, int16_t slot)
{
    const int px = 4 * (x + 15 * slot + 74);
    const int py = (e * (y + 5)) / 3;
    int edge_color = brick_code;
    int center_color = brick_code + 8;
    if (brick_code == 8) {
        edge_color = 8;
        center_color = 7;
    } else if (brick_code == 9) {
        edge_color = 1;
        center_color = 14;
    }
    setcolor(edge_color);
    rectangle(px, py, px + 2, py + 2);
    putpixel(px + 1, py + 1, center_color);
}

void ladrillonegro(int16_t x, int16_t y, int16_t slot)
{
    // One pixel wider and taller than a brick: erasing column 9 blackens the
    // frame's inner edge line next to it, as it always has.
    const int px = 4 * (x + 15 * slot + 74);
    const int py = 4 * (y + 5);
    // A black outline filled black inside is a black square whatever the
    // cell showed, so four black rows draw it at a fraction of the cost.
    setcolor(0);
    for (int i = 0; i < 4; i++) {
        line(px, py + i, px + 3, py + i);
    }
}

void pintapieza(int16_t m, int16_t r, int16_t x, int16_t y)
{
    const int16_t k = pcolor[m];
    const int n = nladrillos[m];
    const int8_t* brick = &coord[m][r * n * 2];
    for (int i = 0; i < n; i++) {
        const int16_t bx = static_cast<int16_t>(x + brick[2 * i]);
        const int16_t by = static_cast<int16_t>(y + brick[2 * i + 1]);
        pintaladrillo(bx, by, k);
        if (bx >= FIRST_WELL_COLUMN) {
            ladrillo(bx, by, k, current_slot());
        }
    }
}

void borrapieza(int16_t m, int16_t r, int16_t x, int16_t y)
{
    // The cells under the piece get the background whatever the well holds:
    // the piece is only ever erased from where it was painted.
    const int n = nladrillos[m];
    const int8_t* brick = &coord[m][r * n * 2];
    for (int i = 0; i < n; i++) {
        const int16_t bx = static_cast<int16_t>(x + brick[2 * i]);
        const int16_t by = static_cast<int16_t>(y + brick[2 * i + 1]);
        borraladrillo(bx, by);
        if (bx >= FIRST_WELL_COLUMN) {
            ladrillonegro(bx, by, current_slot());
        }
    }
}

void pintapeqzaldor(int16_t slot)
{
    for (int16_t row = 0; row < 20; row++) {
        for (int16_t col = 0; col < 10; col++) {
            const int16_t x = static_cast<int16_t>(col + 16);
            const int16_t y = static_cast<int16_t>(row + 3);
            if (matriz[row][col] > 9) {
                ladrillonegro(x, y, slot);
            } else {
                ladrillo(x, y, matriz[row][col], slot);
            }
        }
    }
}

void pintazaldor()
{
    bool found_brick = false;
    for (int16_t row = 0; row < 20; row++) {
        for (int16_t col = 0; col < 10; col++) {
            const int16_t x = static_cast<int16_t>(col + 16);
            const int16_t y = static_cast<int16_t>(row + 3);
            if (matriz[row][col] > 9) {
                borraladrillo(x, y);
            } else {
                pintaladrillo(x, y, matriz[row][col]);
                if (!found_brick) {
                    height = static_cast<uint8_t>(20 - row);
                    found_brick = true;
                }
            }
        }
    }
    if (!found_brick) {
        height = 0;
    }
    pintapeqzaldor(current_slot());
}

void pintanextlevels()
{
    int16_t slot = current_slot();
    for (int h = 0; h < 3; h++) {
        for (auto& row : matriz) {
            for (auto& cell : row) {
                cell = EMPTY;
            }
        }
        // The closing level 151 opens a stage whose last two levels have no
        // record; they show as empty wells.
        const int record = level + h;
        if (record < RECORD_COUNT && scr[record].altura != 0) {
            for (int row = 20 - scr[record].altura; row < 20; row++) {
                for (int col = 0; col < 10; col++) {
                    matriz[row][col] = static_cast<int8_t>(scr[record].pantalla[row][col]);
                }
            }
        }
        pintapeqzaldor(slot);
        slot++;
    }
}
