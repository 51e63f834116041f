// Whole runs of the program inside the test process, with what they print captured.
#pragma once
#include <string>
#include <vector>

struct RunResult {
    int status;
    std::string out; // standard output
    std::string err; // standard error
};

// Runs run_program() with "zaldor" and args, playing game_main.
RunResult run_in_process(std::vector<std::string> args, int (*game_main)());
