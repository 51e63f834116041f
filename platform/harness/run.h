// A run of the program: the command line of the harness, the backends, and
// the stop of a run wherever the game is.
#pragma once

// Thrown by the platform to end a run at once (headless stop rules, the
// window closed); carries the exit status.
struct RunEnd {
    int estado;
};

// Parses the command line, opens the outputs and runs juego() on the chosen
// backend; returns the exit status. juego returns 0 (quit from the menu),
// 1 (files failed to load) or 2 (no display).
int run_program(int argc, char** argv, int (*juego)());

// --check: load the data files, print as start-up would, open no window.
bool modocomprobar();
