// The program's entry: the harness reads the command line and runs the game's own main flow on the chosen device.
#include "game/program.h"
#include "platform/harness/run.h"

int main(int argc, char** argv)
{
    return run_program(argc, argv, program_main);
}
