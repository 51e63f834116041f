// The designer's start level, given on the command line and checked once the levels are known.
#include "platform/start_level.h"

#include <cstdio>

#include "platform/run_end.h"
#include "platform/start_level_control.h"

namespace {

uint8_t chosen = 0;
bool chosen_by_script = false;

}

void choose_start_level(uint8_t level, bool from_script)
{
    chosen = level;
    chosen_by_script = from_script;
}

uint8_t start_level()
{
    return chosen;
}

void check_start_level(uint8_t closing_level)
{
    if (chosen > closing_level) {
        std::fprintf(stderr, "zaldor: %s %u: the level file has levels 1 to %u (%u is the closing level)\n",
                     chosen_by_script ? "the key script's level" : "--level", static_cast<unsigned>(chosen),
                     static_cast<unsigned>(closing_level), static_cast<unsigned>(closing_level));
        throw RunEnd{64};
    }
}
