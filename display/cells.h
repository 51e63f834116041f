// Painting cells, pieces, the whole well and the miniature wells.
#pragma once
#include <cstdint>

// The miniature well, of the three of a stage, that shows the level being played.
int16_t current_miniature_slot();

void pintaladrillo(int16_t x, int16_t y, int16_t brick_code);
void borraladrillo(int16_t x, int16_t y);
void ladrillo(int16_t x, int16_t y, int16_t brick_code, int16_t slot);
void ladrillonegro(int16_t x, int16_t y, int16_t slot);
void pintapieza(int16_t m, int16_t r, int16_t x, int16_t y);
void borrapieza(int16_t m, int16_t r, int16_t x, int16_t y);
void pintapeqzaldor(int16_t slot);
void pintazaldor();
void pintanextlevels();
