// The events of the run's trace, written from the game state when a trace is asked for.
#pragma once
#include <cstdint>

void eventolevel();
// The piece as written into the well and the rows the first clearing removed.
void eventopiece(int16_t m, int8_t r, int8_t col, int8_t row, int16_t rows);
void eventolevelend(uint8_t acabado, int16_t vacias);
// porque: "full" or "quit".
void eventoover(const char* porque);
void eventomenu(int16_t codigo);
void eventokeys();
void eventorecords();
void eventoquit();
