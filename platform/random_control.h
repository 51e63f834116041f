// The seed of the run, set by the harness. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// The seed seed_random_for_run gives this run; also seeds the generator now.
void set_run_seed(uint16_t seed);
