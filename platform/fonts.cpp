// Reading the Hershey glyph files and turning text into scaled pixel strokes.
#include "platform/fonts.h"

extern const char* const fuentesjhf[3];

namespace {

// Font units are offsets from the letter R; capitals span -12 to 9 on the
// grid all three fonts share, descenders reach 16.
constexpr int CENTRO = 'R';
constexpr int ALTOCAPITAL = -12;

// Scale of a font at size 4, as fractions: x units to pixels, y units to
// pixels, and the row of the capitals' top below the text position.
struct Escala {
    int xnum, xden;
    int ynum, yden;
    int arribanum, arribaden;
};

// Triplex: capitals on rows 9 to 32, digits 21 px apart. Small: capitals
// on rows 3 to 9, digits 6 px apart. Gothic: capitals 25 px on the
// triplex baseline, digits 21 px apart.
constexpr Escala escalas[3] = {
    {21, 20, 23, 21, 9, 1},
    {3, 10, 2, 7, 7, 2},
    {21, 20, 8, 7, 8, 1},
};

Fuente fuentes[3];
bool leidas[3];
bool validas[3];

int indicefuente(int numero)
{
    switch (numero) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    default: return -1;
    }
}

// Division rounding towards minus infinity: glyph points above the text
// position must land on the row above, not on row 0.
int divideabajo(long num, long den)
{
    long q = num / den;
    if ((num % den != 0) && ((num < 0) != (den < 0))) {
        --q;
    }
    return static_cast<int>(q);
}

// Next character of a glyph's data; line breaks inside a glyph are
// continuation lines and carry no data.
char siguiente(const char*& p)
{
    while (*p == '\n' || *p == '\r') {
        ++p;
    }
    return *p == '\0' ? '\0' : *p++;
}

bool leenumero(const char*& p, int ancho, int& valor)
{
    valor = 0;
    bool digito = false;
    for (int i = 0; i < ancho; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            valor = valor * 10 + (c - '0');
            digito = true;
        } else if (c != ' ' || digito) {
            return false;
        }
    }
    p += ancho;
    return digito;
}

} // namespace

bool leejhf(const char* texto, Fuente& fuente)
{
    const char* p = texto;
    fuente.usados = 0;
    for (int g = 0; g < NGLIFOS; ++g) {
        while (*p == '\n' || *p == '\r') {
            ++p;
        }
        int numero = 0;
        int vertices = 0;
        if (!leenumero(p, 5, numero) || !leenumero(p, 3, vertices) || vertices < 1) {
            return false;
        }
        char izq = siguiente(p);
        char dcha = siguiente(p);
        if (izq == '\0' || dcha == '\0') {
            return false;
        }
        Glifo& glifo = fuente.glifos[g];
        glifo.izquierda = static_cast<int8_t>(izq - CENTRO);
        glifo.derecha = static_cast<int8_t>(dcha - CENTRO);
        glifo.primero = fuente.usados;
        glifo.puntos = static_cast<int16_t>(vertices - 1);
        if (fuente.usados + vertices - 1 > MAXPUNTOS) {
            return false;
        }
        for (int v = 1; v < vertices; ++v) {
            char cx = siguiente(p);
            char cy = siguiente(p);
            if (cx == '\0' || cy == '\0') {
                return false;
            }
            int i = fuente.usados++;
            if (cx == ' ' && cy == 'R') {
                fuente.x[i] = PLUMAARRIBA;
                fuente.y[i] = 0;
            } else {
                fuente.x[i] = static_cast<int8_t>(cx - CENTRO);
                fuente.y[i] = static_cast<int8_t>(cy - CENTRO);
            }
        }
        // The rest of the line after a glyph's last pair is not data.
        while (*p != '\0' && *p != '\n') {
            ++p;
        }
    }
    return true;
}

const Fuente* fuentejuego(int numero)
{
    int i = indicefuente(numero);
    if (i < 0) {
        return nullptr;
    }
    if (!leidas[i]) {
        leidas[i] = true;
        validas[i] = leejhf(fuentesjhf[i], fuentes[i]);
        if (validas[i] && i == 0) {
            // The triplex J comes with no advance at all, so the next letter
            // would sit on top of it.
            fuentes[i].glifos['J' - PRIMERGLIFO].derecha = 8;
            // Its space is wider than the library's: "COMPLET  10000" at
            // x 350 would run off the right edge.
            fuentes[i].glifos[' ' - PRIMERGLIFO].izquierda = -6;
            fuentes[i].glifos[' ' - PRIMERGLIFO].derecha = 6;
        }
        if (validas[i] && i == 1) {
            // The small 4's crossbar reaches one unit further right than any
            // other digit; at size 4 it would touch the digit after it.
            const Glifo& cuatro = fuentes[i].glifos['4' - PRIMERGLIFO];
            for (int k = cuatro.primero; k < cuatro.primero + cuatro.puntos; ++k) {
                if (fuentes[i].x[k] == 8) {
                    fuentes[i].x[k] = 7;
                }
            }
        }
    }
    return validas[i] ? &fuentes[i] : nullptr;
}

int draw_text_strokes(int fuente, int tam, int x, int y, const char* texto, Trazador traza)
{
    const Fuente* f = fuentejuego(fuente);
    if (f == nullptr || tam < 1) {
        return 0;
    }
    const Escala& s = escalas[indicefuente(fuente)];
    // Pixel x of a unit u from the text's left edge: everything moves half a
    // unit left so the small digits keep a clear column between them.
    const long denx = 2L * s.xden * 4;
    const long deny = static_cast<long>(s.arribaden) * s.yden * 4;
    auto columna = [&](long u) { return x + divideabajo((2 * u - 1) * s.xnum * tam, denx); };
    auto fila = [&](long v) {
        return y + divideabajo((static_cast<long>(s.arribanum) * s.yden
                                + (v - ALTOCAPITAL) * s.ynum * s.arribaden) * tam, deny);
    };
    long pluma = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(texto); *c != 0; ++c) {
        if (*c < PRIMERGLIFO || *c >= PRIMERGLIFO + NGLIFOS) {
            continue;
        }
        const Glifo& g = f->glifos[*c - PRIMERGLIFO];
        bool abajo = false;
        int px = 0;
        int py = 0;
        for (int k = 0; k < g.puntos; ++k) {
            int i = g.primero + k;
            if (f->x[i] == PLUMAARRIBA) {
                abajo = false;
                continue;
            }
            int nx = columna(pluma + f->x[i] - g.izquierda);
            int ny = fila(f->y[i]);
            bool unico = !abajo && (k + 1 == g.puntos || f->x[i + 1] == PLUMAARRIBA);
            if (abajo) {
                traza(px, py, nx, ny);
            } else if (unico) {
                traza(nx, ny, nx, ny);
            }
            px = nx;
            py = ny;
            abajo = true;
        }
        pluma += g.derecha - g.izquierda;
    }
    return divideabajo(pluma * s.xnum * tam, static_cast<long>(s.xden) * 4);
}
