// The game's pseudo-random generator; cosmetic extras never draw from it.
#pragma once
#include <cstdint>

// Seeds with the run's seed: --seed, else the key script's, else the clock.
void seed_random_for_run();

void seed_random(uint16_t s);

// 0 to 32767.
int16_t random_value();
