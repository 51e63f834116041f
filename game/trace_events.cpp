// The events of the run's trace, built from the game state only when a trace is asked for.
#include "game/trace_events.h"

#include <cstdio>

#include "game/state.h"
#include "game/well.h"
#include "platform/trace.h"

namespace {

// The well as the trace shows it: row 0 first, '.' for an empty cell.
struct WellText {
    // The 200 cells plus a terminating zero, so the text can go straight into a %s conversion.
    char cells[WELL_ROWS * WELL_COLUMNS + 1];
};

// Fills the text row by row at index r * WELL_COLUMNS + c, so row 1, column 2 lands at 12. A code
// v becomes the digit '0' + v, and EMPTY becomes '.'.
WellText well_as_text()
{
    WellText t{};
    for (int r = 0; r < WELL_ROWS; ++r) {
        for (int c = 0; c < WELL_COLUMNS; ++c) {
            const int8_t v = matriz[r][c];
            t.cells[r * WELL_COLUMNS + c] = v == EMPTY ? '.' : static_cast<char>('0' + v);
        }
    }
    t.cells[WELL_ROWS * WELL_COLUMNS] = '\0';
    return t;
}

} // namespace

// Returns at once when no trace is wanted, so the well is never turned into text otherwise. Each
// fields string starts with a comma and is a run of JSON members.
void trace_level()
{
    if (!tracing()) {
        return;
    }
    // The 200-character well is the largest part; snprintf cuts the text short rather than writing
    // past the buffer.
    char fields[400];
    // Each narrow value is widened with unsigned{}, and score and speed are cast, so every
    // argument matches its %u, %lu or %ld.
    std::snprintf(fields, sizeof fields,
                  ",\"level\":%u,\"round\":%u,\"score\":%lu,\"bonus\":%u,\"speed\":%ld,"
                  "\"linestogo\":%u,\"well\":\"%s\"",
                  unsigned{level}, unsigned{round_counter}, static_cast<unsigned long>(score), unsigned{bonus},
                  static_cast<long>(speed), unsigned{linestogo}, well_as_text().cells);
    trace_event("level", fields);
}

// The piece's numbers come from the arguments; score, lines, bonus, speed and height are read from
// the shared state as they stand at the call.
void trace_piece(int16_t m, int8_t r, int8_t col, int8_t row, int16_t rows)
{
    if (!tracing()) {
        return;
    }
    char fields[500];
    std::snprintf(fields, sizeof fields,
                  ",\"level\":%u,\"piece\":%d,\"orient\":%d,\"col\":%d,\"row\":%d,\"rows\":%d,"
                  "\"score\":%lu,\"lines\":%u,\"linestogo\":%u,\"bonus\":%u,\"speed\":%ld,"
                  "\"height\":%u,\"well\":\"%s\"",
                  unsigned{level}, m, r, col, row, rows, static_cast<unsigned long>(score), unsigned{lines},
                  unsigned{linestogo}, unsigned{bonus}, static_cast<long>(speed), unsigned{height},
                  well_as_text().cells);
    trace_event("piece", fields);
}

// The level comes in as an argument instead of being read from level; only score is taken from the
// state.
void trace_level_end(uint8_t finished_level, int16_t empty_rows)
{
    if (!tracing()) {
        return;
    }
    char fields[100];
    std::snprintf(fields, sizeof fields, ",\"level\":%u,\"empty\":%d,\"score\":%lu", unsigned{finished_level},
                  empty_rows, static_cast<unsigned long>(score));
    trace_event("levelend", fields);
}

void trace_over(const char* reason)
{
    if (!tracing()) {
        return;
    }
    char fields[120];
    // reason is placed between quotes as it stands, without escaping; "full" and "quit" need none.
    std::snprintf(fields, sizeof fields, ",\"level\":%u,\"score\":%lu,\"lines\":%u,\"why\":\"%s\"", unsigned{level},
                  static_cast<unsigned long>(score), unsigned{lines}, reason);
    trace_event("over", fields);
}

void trace_menu(int16_t menu_code)
{
    if (!tracing()) {
        return;
    }
    char fields[40];
    std::snprintf(fields, sizeof fields, ",\"code\":%d", menu_code);
    trace_event("menu", fields);
}

void trace_keys()
{
    if (!tracing()) {
        return;
    }
    char fields[100];
    // The eight key codes are written as numbers, in the order of the key map.
    std::snprintf(fields, sizeof fields, ",\"keys\":[%u,%u,%u,%u,%u,%u,%u,%u]", unsigned{keygiroi}, unsigned{keygirod},
                  unsigned{keydcha}, unsigned{keyizq}, unsigned{keybaj}, unsigned{keysound}, unsigned{keyquit},
                  unsigned{keymirror});
    trace_event("keys", fields);
}

void trace_records()
{
    if (!tracing()) {
        return;
    }
    char fields[80];
    std::snprintf(fields, sizeof fields, ",\"maxscore\":%lu,\"maxlines\":%u", static_cast<unsigned long>(maxscore),
                  unsigned{maxlines});
    trace_event("records", fields);
}

void trace_quit()
{
    if (tracing()) {
        // The quit event carries no fields beyond its name.
        trace_event("quit", "");
    }
}
