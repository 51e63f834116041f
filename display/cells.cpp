// Painting well cells, pieces, the whole well and the three miniature wells.
#include "display/cells.h"

#include "game/state.h"
#include "game/pieces.h"
#include "game/well.h"
#include "levels/tile_file.h"
#include "levels/level_table.h"
#include "platform/graphics.h"

namespace {

// The miniature slot of the level being played.
int16_t huecoactual()
{
    return static_cast<int16_t>((level - 1) % 3);
}

// Screen grid columns from 16 on are the well's; the others hold the
// next-piece window, whose bricks have no miniature.
constexpr int16_t PRIMERACOLUMNAPOZO = 16;

}  // namespace

void pintaladrillo(int16_t x, int16_t y, int16_t codigo)
{
    putimage(x * e, y * e, bitbrick[codigo], 0, TILE_BYTES);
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

void ladrillo(int16_t x, int16_t y, int16_t codigo, int16_t hueco)
{
    const int px = 4 * (x + 15 * hueco + 74);
    const int py = (e * (y + 5)) / 3;
    int borde = codigo;
    int centro = codigo + 8;
    if (codigo == 8) {
        borde = 8;
        centro = 7;
    } else if (codigo == 9) {
        borde = 1;
        centro = 14;
    }
    setcolor(borde);
    rectangle(px, py, px + 2, py + 2);
    putpixel(px + 1, py + 1, centro);
}

void ladrillonegro(int16_t x, int16_t y, int16_t hueco)
{
    // One pixel wider and taller than a brick: erasing column 9 blackens the
    // frame's inner edge line next to it, as it always has.
    const int px = 4 * (x + 15 * hueco + 74);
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
        if (bx >= PRIMERACOLUMNAPOZO) {
            ladrillo(bx, by, k, huecoactual());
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
        if (bx >= PRIMERACOLUMNAPOZO) {
            ladrillonegro(bx, by, huecoactual());
        }
    }
}

void pintapeqzaldor(int16_t hueco)
{
    for (int16_t fila = 0; fila < 20; fila++) {
        for (int16_t col = 0; col < 10; col++) {
            const int16_t x = static_cast<int16_t>(col + 16);
            const int16_t y = static_cast<int16_t>(fila + 3);
            if (matriz[fila][col] > 9) {
                ladrillonegro(x, y, hueco);
            } else {
                ladrillo(x, y, matriz[fila][col], hueco);
            }
        }
    }
}

void pintazaldor()
{
    bool hayladrillo = false;
    for (int16_t fila = 0; fila < 20; fila++) {
        for (int16_t col = 0; col < 10; col++) {
            const int16_t x = static_cast<int16_t>(col + 16);
            const int16_t y = static_cast<int16_t>(fila + 3);
            if (matriz[fila][col] > 9) {
                borraladrillo(x, y);
            } else {
                pintaladrillo(x, y, matriz[fila][col]);
                if (!hayladrillo) {
                    height = static_cast<uint8_t>(20 - fila);
                    hayladrillo = true;
                }
            }
        }
    }
    if (!hayladrillo) {
        height = 0;
    }
    pintapeqzaldor(huecoactual());
}

void pintanextlevels()
{
    int16_t hueco = huecoactual();
    for (int h = 0; h < 3; h++) {
        for (auto& fila : matriz) {
            for (auto& celda : fila) {
                celda = EMPTY;
            }
        }
        // The closing level 151 opens a stage whose last two levels have no
        // record; they show as empty wells.
        const int registro = level + h;
        if (registro < RECORD_COUNT && scr[registro].altura != 0) {
            for (int fila = 20 - scr[registro].altura; fila < 20; fila++) {
                for (int col = 0; col < 10; col++) {
                    matriz[fila][col] = static_cast<int8_t>(scr[registro].pantalla[fila][col]);
                }
            }
        }
        pintapeqzaldor(hueco);
        hueco++;
    }
}
