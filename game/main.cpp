// The program's entry: the platform runs the game on the chosen backend.
#include "game/program.h"
#include "platform/harness/run.h"

int main(int argc, char** argv)
{
    return run_program(argc, argv, program_main);
}
