// The game's pseudo-random generator: a 32-bit linear congruential state, seeded once per run.
#include "platform/random.h"

#include "platform/nucleo.h"

namespace {

uint32_t estado = 0;
uint16_t semillarun = 0;

}

namespace nucleo {

void ponsemilla(uint16_t s)
{
    semillarun = s;
    estado = s;
}

}

void seed_random_for_run()
{
    seed_random(semillarun);
}

void seed_random(uint16_t s)
{
    estado = s;
}

int16_t random_value()
{
    estado = estado * 1103515245u + 12345u;
    return static_cast<int16_t>((estado >> 16) & 0x7FFF);
}
