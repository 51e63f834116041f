// What the board lists of a published level file, read by the game's own loader: how many levels it holds and the names of its stages.
//
// Usage: level_summary OUT.json
//
// Run in a folder holding levels.dat and evgraph.dat (the board runs it
// confined, after the game's check passed). The loader prints its messages on
// standard output as at start-up; OUT.json gets {"levels": N, "stages":
// [NAME...]}, one name a stage of the file's levels, "" for a stage without
// one. Exit status 0, or 1 when the files do not load cleanly.
#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/program.h"
#include "game/state.h"
#include "levels/level_table.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: level_summary OUT.json\n", stderr);
        return 64;
    }
    reset_game_state();
    if (load_data_files() > 0) {
        return 1;
    }
    // The closing level comes after the file's last one.
    const int level_count = lastlevel - 1;
    nlohmann::json stages = nlohmann::json::array();
    for (int stage = 0; stage < (level_count + 2) / 3; stage++) {
        // The loader keeps a name with the end of its line.
        std::string name = scrname[stage];
        name.erase(name.find_last_not_of(" \t\r\n") + 1);
        stages.push_back(name);
    }
    std::ofstream out(argv[1], std::ios::binary);
    // A name cut at its twentieth byte may end inside a character.
    out << nlohmann::json{{"levels", level_count}, {"stages", stages}}.dump(-1, ' ', false,
                                                                            nlohmann::json::error_handler_t::replace);
    return out.flush() ? 0 : 1;
}
