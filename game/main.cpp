// The program's entry: the platform runs the game on the chosen backend.
#include "game/zaldor.h"
#include "platform/run.h"

int main(int argc, char** argv)
{
    return ejecuta(argc, argv, zaldorprincipal);
}
