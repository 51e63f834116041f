// The game's pseudo-random generator: a 32-bit linear congruential state, seeded once per run.
#include "platform/random.h"

#include "platform/random_control.h"

namespace {

uint32_t state = 0;
uint16_t run_seed = 0;

}

void set_run_seed(uint16_t seed)
{
    run_seed = seed;
    state = seed;
}

void seed_random_for_run()
{
    seed_random(run_seed);
}

void seed_random(uint16_t s)
{
    state = s;
}

int16_t random_value()
{
    state = state * 1103515245u + 12345u;
    return static_cast<int16_t>((state >> 16) & 0x7FFF);
}
