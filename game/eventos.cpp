// The events of the run's trace, built from the game state only when a trace is asked for.
#include "game/eventos.h"
#include "game/estado.h"
#include "game/pozo.h"
#include "platform/trace.h"
#include <cstdio>

namespace {

// The well as the trace shows it: row 0 first, '.' for an empty cell.
struct textopozo {
    // 20 rows of 10 cells take 200 characters, and the 201st holds the terminating null.
    char celdas[201];
};

// Returned by value, so the text passed to snprintf in the callers lives until the end of that
// call's full expression.
textopozo pozoentexto()
{
    textopozo t{};
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 10; ++c) {
            const int8_t v = matriz[r][c];
            // An empty cell becomes '.', and any other value v becomes the character '0' + v. For
            // example, a cell holding 9 reads '9'.
            t.celdas[r * 10 + c] = v == VACIO ? '.' : static_cast<char>('0' + v);
        }
    }
    t.celdas[200] = '\0';
    return t;
}

} // namespace

void eventolevel()
{
    // With tracing off, the well text is never built.
    if (!trazando()) {
        return;
    }
    // The field text opens with a comma and has no braces. snprintf cuts it at 399 characters
    // rather than run past the buffer.
    char campos[400];
    std::snprintf(campos, sizeof campos,
                  ",\"level\":%u,\"round\":%u,\"score\":%lu,\"bonus\":%u,\"speed\":%ld,"
                  "\"linestogo\":%u,\"well\":\"%s\"",
                  unsigned{level}, unsigned{ronda}, static_cast<unsigned long>(score),
                  unsigned{bonus}, static_cast<long>(speed), unsigned{linestogo},
                  pozoentexto().celdas);
    traza("level", campos);
}

// The piece number, orientation, column and row are those it was written into the well with. rows
// is the count one clearing removed, 0 included.
void eventopiece(int16_t m, int8_t r, int8_t col, int8_t row, int16_t rows)
{
    if (!trazando()) {
        return;
    }
    char campos[500];
    std::snprintf(campos, sizeof campos,
                  ",\"level\":%u,\"piece\":%d,\"orient\":%d,\"col\":%d,\"row\":%d,\"rows\":%d,"
                  "\"score\":%lu,\"lines\":%u,\"linestogo\":%u,\"bonus\":%u,\"speed\":%ld,"
                  "\"height\":%u,\"well\":\"%s\"",
                  unsigned{level}, m, r, col, row, rows, static_cast<unsigned long>(score),
                  unsigned{lines}, unsigned{linestogo}, unsigned{bonus}, static_cast<long>(speed),
                  unsigned{height}, pozoentexto().celdas);
    traza("piece", campos);
}

// acabado is the number of the level just finished. vacias is the empty rows counted from the top.
void eventolevelend(uint8_t acabado, int16_t vacias)
{
    if (!trazando()) {
        return;
    }
    char campos[100];
    std::snprintf(campos, sizeof campos, ",\"level\":%u,\"empty\":%d,\"score\":%lu",
                  unsigned{acabado}, vacias, static_cast<unsigned long>(score));
    traza("levelend", campos);
}

void eventoover(const char* porque)
{
    if (!trazando()) {
        return;
    }
    char campos[120];
    std::snprintf(campos, sizeof campos, ",\"level\":%u,\"score\":%lu,\"lines\":%u,\"why\":\"%s\"",
                  unsigned{level}, static_cast<unsigned long>(score), unsigned{lines}, porque);
    traza("over", campos);
}

void eventomenu(int16_t codigo)
{
    if (!trazando()) {
        return;
    }
    char campos[40];
    std::snprintf(campos, sizeof campos, ",\"code\":%d", codigo);
    traza("menu", campos);
}

// The eight key codes go out in this fixed order: rotate one way, rotate the other way, right,
// left, down, sound, quit, mirror.
void eventokeys()
{
    if (!trazando()) {
        return;
    }
    char campos[100];
    std::snprintf(campos, sizeof campos, ",\"keys\":[%u,%u,%u,%u,%u,%u,%u,%u]",
                  unsigned{keygiroi}, unsigned{keygirod}, unsigned{keydcha}, unsigned{keyizq},
                  unsigned{keybaj}, unsigned{keysound}, unsigned{keyquit}, unsigned{keymirror});
    traza("keys", campos);
}

void eventorecords()
{
    if (!trazando()) {
        return;
    }
    char campos[80];
    std::snprintf(campos, sizeof campos, ",\"maxscore\":%lu,\"maxlines\":%u",
                  static_cast<unsigned long>(maxscore), unsigned{maxlines});
    traza("records", campos);
}

void eventoquit()
{
    if (trazando()) {
        // The quit event carries no fields.
        traza("quit", "");
    }
}
