// A run of the program: the command line, the device chosen once, the outputs, and the game played on them.
#pragma once

// Parses the command line, opens the outputs and runs game_main on the chosen
// device; returns the exit status. game_main returns 0 (quit from the menu),
// 1 (files failed to load) or 2 (no display).
int run_program(int argc, char** argv, int (*game_main)());
