// The events of the run's trace, built from the game state only when a trace is asked for.
#include "game/trace_events.h"
#include "game/state.h"
#include "game/well.h"
#include "platform/trace.h"
#include <cstdio>

namespace {

// The well as the trace shows it: row 0 first, '.' for an empty cell.
struct textopozo {
    char celdas[201];
};

textopozo pozoentexto()
{
    textopozo t{};
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 10; ++c) {
            const int8_t v = matriz[r][c];
            t.celdas[r * 10 + c] = v == EMPTY ? '.' : static_cast<char>('0' + v);
        }
    }
    t.celdas[200] = '\0';
    return t;
}

} // namespace

void trace_level()
{
    if (!tracing()) {
        return;
    }
    char campos[400];
    std::snprintf(campos, sizeof campos,
                  ",\"level\":%u,\"round\":%u,\"score\":%lu,\"bonus\":%u,\"speed\":%ld,"
                  "\"linestogo\":%u,\"well\":\"%s\"",
                  unsigned{level}, unsigned{round_counter}, static_cast<unsigned long>(score),
                  unsigned{bonus}, static_cast<long>(speed), unsigned{linestogo},
                  pozoentexto().celdas);
    trace_event("level", campos);
}

void trace_piece(int16_t m, int8_t r, int8_t col, int8_t row, int16_t rows)
{
    if (!tracing()) {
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
    trace_event("piece", campos);
}

void trace_level_end(uint8_t acabado, int16_t vacias)
{
    if (!tracing()) {
        return;
    }
    char campos[100];
    std::snprintf(campos, sizeof campos, ",\"level\":%u,\"empty\":%d,\"score\":%lu",
                  unsigned{acabado}, vacias, static_cast<unsigned long>(score));
    trace_event("levelend", campos);
}

void trace_over(const char* porque)
{
    if (!tracing()) {
        return;
    }
    char campos[120];
    std::snprintf(campos, sizeof campos, ",\"level\":%u,\"score\":%lu,\"lines\":%u,\"why\":\"%s\"",
                  unsigned{level}, static_cast<unsigned long>(score), unsigned{lines}, porque);
    trace_event("over", campos);
}

void trace_menu(int16_t codigo)
{
    if (!tracing()) {
        return;
    }
    char campos[40];
    std::snprintf(campos, sizeof campos, ",\"code\":%d", codigo);
    trace_event("menu", campos);
}

void trace_keys()
{
    if (!tracing()) {
        return;
    }
    char campos[100];
    std::snprintf(campos, sizeof campos, ",\"keys\":[%u,%u,%u,%u,%u,%u,%u,%u]",
                  unsigned{keygiroi}, unsigned{keygirod}, unsigned{keydcha}, unsigned{keyizq},
                  unsigned{keybaj}, unsigned{keysound}, unsigned{keyquit}, unsigned{keymirror});
    trace_event("keys", campos);
}

void trace_records()
{
    if (!tracing()) {
        return;
    }
    char campos[80];
    std::snprintf(campos, sizeof campos, ",\"maxscore\":%lu,\"maxlines\":%u",
                  static_cast<unsigned long>(maxscore), unsigned{maxlines});
    trace_event("records", campos);
}

void trace_quit()
{
    if (tracing()) {
        trace_event("quit", "");
    }
}
