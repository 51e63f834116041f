// The board's replays of submitted games: the game's headless run, drawing nothing, since nobody sees the picture.
//
// Usage: replay --headless [the game's options, but --shot]
//
// The game never reads a pixel back, so the trace, the sound and the keys
// read are those of the game itself; only the drawing, most of a replay's
// work, is left out. The score board runs it, confined, for every game and
// every clear offered to it.
#include <cstdio>
#include <cstring>

#include "game/program.h"
#include "platform/graphics_control.h"
#include "platform/harness/run.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--shot") == 0) {
            std::fputs("replay: draws nothing, so takes no --shot\n", stderr);
            return 64;
        }
    }
    draw_pixels(false);
    return run_program(argc, argv, program_main);
}
