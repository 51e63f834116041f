// The events of the run's trace, written from the game state when a trace is asked for.
#pragma once
#include <cstdint>

void trace_level();
// The piece as written into the well and the rows the first clearing removed.
void trace_piece(int16_t m, int8_t r, int8_t col, int8_t row, int16_t rows);
void trace_level_end(uint8_t finished_level, int16_t empty_rows);
// reason: "full" or "quit".
void trace_over(const char* reason);
void trace_menu(int16_t menu_code);
void trace_keys();
void trace_records();
void trace_quit();
