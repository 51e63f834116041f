// The command line of the program: its options and their usage text.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern const char USAGE[];

struct Options {
    bool headless = false;
    bool check = false;
    bool help = false;
    bool defaults = false;         // ignore the saved settings for this run
    bool usage_after_error = true; // false when the error's one line says it all (a bad --level)
    const char* data = nullptr;    // --data DIR: looked in first for the data files
    int32_t level = 0;             // --level N: the first game starts at level N
    const char* keys = nullptr;    // a key script, "-" for standard input
    int32_t seed = -1;             // -1: none given
    int64_t until = -1;            // -1: none given
    const char* trace = nullptr;
    const char* wav = nullptr;
    const char* record = nullptr;
    std::vector<std::pair<int64_t, std::string>> shots; // SHOT_AT_END for end:FILE
};

// Empty on success, otherwise the one-line error (no newline). --help sets
// options.help and ends the parsing.
std::string parse_command_line(int argc, char** argv, Options& options);
