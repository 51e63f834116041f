// The designer's start level, given on the command line and checked once the levels are known.
#include "platform/start_level.h"

#include <cstdio>

#include "platform/run_end.h"
#include "platform/start_level_control.h"

namespace {

uint8_t chosen = 0;

}

void choose_start_level(uint8_t level)
{
    chosen = level;
}

uint8_t start_level()
{
    return chosen;
}

void check_start_level(uint8_t closing_level)
{
    if (chosen > closing_level) {
        std::fprintf(stderr, "zaldor: --level %u: the level file has levels 1 to %u (%u is the closing level)\n",
                     static_cast<unsigned>(chosen), static_cast<unsigned>(closing_level),
                     static_cast<unsigned>(closing_level));
        throw RunEnd{64};
    }
}
