// The game's pseudo-random generator; cosmetic extras never draw from it.
#pragma once
#include <cstdint>

// Seeds with the run's seed: --seed, else the key script's, else the clock.
void siembrainicial();

void siembra(uint16_t s);

// 0 to 32767.
int16_t azar();
