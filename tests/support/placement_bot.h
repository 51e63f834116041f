// The placement bot's common ground: a piece's place, the miniature it is seen in, the well after a drop, and the plan with the key it sends next.
//
// Each bot keeps its own eyes and judgement: it finds the falling piece with
// what it sees, and values each drop its own way.
#pragma once
#include <cstdint>
#include <cstring>

#include "game/state.h"
#include "game/pieces.h"
#include "game/well.h"
#include "platform/graphics.h"

// A piece, its orientation, and the well cell of its origin.
struct Lugar {
    int16_t m;
    int8_t r;
    int8_t col;
    int8_t row;
};

inline int brickx(const Lugar& p, int i) { return p.col + coord[p.m][p.r * nladrillos[p.m] * 2 + 2 * i]; }
inline int bricky(const Lugar& p, int i) { return p.row + coord[p.m][p.r * nladrillos[p.m] * 2 + 2 * i + 1]; }
inline bool cabe(const Lugar& p) { return chocapieza(p.m, p.r, p.col, p.row) == 0; }

// The colour page 0 shows at a well cell in the miniature of the level being played.
inline uint8_t enminiatura(const uint8_t* p, int fila, int col)
{
    const int hueco = (level - 1) % 3;
    return p[(32 + 4 * fila + 1) * SCREEN_WIDTH + 360 + 60 * hueco + 4 * col + 1];
}

// The pieces that can be falling: the seven of the plain game, or the rest.
inline int primerapieza() { return zaldor == 255 ? 0 : 7; }
inline int ultimapieza() { return zaldor == 255 ? 6 : PIECE_COUNT - 1; }

// The well after dropping the piece at p into w: written, full rows taken
// out. Gives the rows cleared; propias counts the piece's bricks in them.
inline int asienta(const Lugar& p, int8_t w[20][10], int& propias)
{
    std::memcpy(w, matriz, sizeof matriz);
    const int n = nladrillos[p.m];
    for (int i = 0; i < n; i++) {
        w[bricky(p, i)][brickx(p, i)] = static_cast<int8_t>(pcolor[p.m]);
    }
    int llenas = 0;
    propias = 0;
    for (int fila = 0; fila < 20; fila++) {
        bool llena = true;
        for (int col = 0; col < 10; col++) {
            llena = llena && w[fila][col] != EMPTY;
        }
        if (llena) {
            llenas++;
            for (int i = 0; i < n; i++) {
                propias += bricky(p, i) == fila;
            }
            std::memmove(w[1], w[0], static_cast<size_t>(fila) * 10);
            std::memset(w[0], EMPTY, 10);
        }
    }
    return llenas;
}

// Only these pieces change shape in the mirror; the others are only renumbered.
inline bool quiral(int16_t m)
{
    return (m >= 9 && m <= 13) || (m >= 18 && m <= 22);
}

// Higher is better: how a bot values the piece dropped at a place.
using Valoracion = double (*)(const Lugar& caido);

// The best place among every orientation and column the keys can reach from
// where the piece is (mirror first, then turns, then moves, in the order the
// keys are sent); where it is when nothing reachable does better.
inline Lugar mejorlugar(const Lugar& ahora, Valoracion valora)
{
    double mejor = -1e18;
    Lugar objetivo = ahora;
    for (int espejado = 0; espejado < (quiral(ahora.m) ? 2 : 1); espejado++) {
        Lugar base = ahora;
        if (espejado == 1) {
            mirror_piece(base.m, base.r);
            if (!cabe(base)) {
                continue;
            }
        }
        Lugar girado = base;
        for (int vueltas = 0; vueltas < npos[base.m]; vueltas++) {
            if (vueltas > 0) {
                girado.r = static_cast<int8_t>((girado.r + 1) % npos[girado.m]);
                if (!cabe(girado)) {
                    break;
                }
            }
            for (int paso : {-1, 1}) {
                Lugar movido = girado;
                while (cabe(movido)) {
                    Lugar caido = movido;
                    while (cabe(caido)) {
                        caido.row++;
                    }
                    caido.row--;
                    const double v = valora(caido);
                    if (v > mejor) {
                        mejor = v;
                        objetivo = caido;
                    }
                    movido.col = static_cast<int8_t>(movido.col + paso);
                }
            }
        }
    }
    return objetivo;
}

// Where the bot is taking the falling piece, and the well it chose that for.
struct Plan {
    bool hecho = false;
    int8_t foto[20][10];
    Lugar objetivo{};
};

// The key that brings the piece seen one step nearer its place, choosing the
// place afresh whenever the well is not the one the plan was made for.
inline uint8_t siguientetecla(Plan& plan, const Lugar& visto, Valoracion valora)
{
    if (!plan.hecho || std::memcmp(plan.foto, matriz, sizeof plan.foto) != 0) {
        plan.objetivo = mejorlugar(visto, valora);
        std::memcpy(plan.foto, matriz, sizeof plan.foto);
        plan.hecho = true;
    }
    const Lugar& o = plan.objetivo;
    if (visto.m != o.m) {
        return keymirror;
    }
    if (visto.r != o.r) {
        return keygiroi;
    }
    if (visto.col < o.col) {
        return keydcha;
    }
    if (visto.col > o.col) {
        return keyizq;
    }
    return keybaj;
}
