// Painting well cells, pieces, the whole well and the three miniature wells.
#include "display/cells.h"

#include "game/pieces.h"
#include "game/state.h"
#include "game/well.h"
#include "levels/level_table.h"
#include "levels/tile_file.h"
#include "platform/graphics.h"

int16_t current_miniature_slot()
{
    return static_cast<int16_t>((level - 1) % 3);
}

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
    int edge_colour = brick_code;
    int centre_colour = brick_code + 8;
    if (brick_code == ANCHORED_BRICK) {
        edge_colour = 8;
        centre_colour = 7;
    } else if (brick_code == LASTING_BRICK) {
        edge_colour = 1;
        centre_colour = 14;
    }
    setcolor(edge_colour);
    rectangle(px, py, px + 2, py + 2);
    putpixel(px + 1, py + 1, centre_colour);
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
        // The next-piece window's bricks have no miniature.
        if (bx >= WELL_LEFT) {
            ladrillo(bx, by, k, current_miniature_slot());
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
        if (bx >= WELL_LEFT) {
            ladrillonegro(bx, by, current_miniature_slot());
        }
    }
}

void pintapeqzaldor(int16_t slot)
{
    for (int16_t row = 0; row < WELL_ROWS; row++) {
        for (int16_t col = 0; col < WELL_COLUMNS; col++) {
            const int16_t x = static_cast<int16_t>(col + WELL_LEFT);
            const int16_t y = static_cast<int16_t>(row + WELL_TOP);
            if (matriz[row][col] > LASTING_BRICK) {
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
    for (int16_t row = 0; row < WELL_ROWS; row++) {
        for (int16_t col = 0; col < WELL_COLUMNS; col++) {
            const int16_t x = static_cast<int16_t>(col + WELL_LEFT);
            const int16_t y = static_cast<int16_t>(row + WELL_TOP);
            if (matriz[row][col] > LASTING_BRICK) {
                borraladrillo(x, y);
            } else {
                pintaladrillo(x, y, matriz[row][col]);
                if (!found_brick) {
                    height = static_cast<uint8_t>(WELL_ROWS - row);
                    found_brick = true;
                }
            }
        }
    }
    if (!found_brick) {
        height = 0;
    }
    pintapeqzaldor(current_miniature_slot());
}

void pintanextlevels()
{
    int16_t slot = current_miniature_slot();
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
            for (int row = WELL_ROWS - scr[record].altura; row < WELL_ROWS; row++) {
                for (int col = 0; col < WELL_COLUMNS; col++) {
                    matriz[row][col] = static_cast<int8_t>(scr[record].pantalla[row][col]);
                }
            }
        }
        pintapeqzaldor(slot);
        slot++;
    }
}
