// zaldor-server's command line: where the board keeps its data, where it listens, what it serves and its limits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

extern const char SERVER_USAGE[];

struct ServerOptions {
    std::string db; // an SQLite file or a postgresql:// URL
    std::string listen_host = "127.0.0.1";
    int listen_port = 8080;
    std::string page;                // the built page's folder
    std::vector<std::string> levels; // level files accepted besides the campaign
    std::string game;                // the game's binary, which verifies
    std::string data;                // the folder of evgraph.dat and the campaign
    std::string level_summary;       // the helper that reads a published file's levels and stages
    std::string replay;              // the helper that plays games and clears again, drawing nothing
    std::string remove;              // --remove RUN: take an entry off and end
    std::string remove_levels;       // --remove-levels SHA256: take a level file and its board down, and end
    int workers = 0;                 // verifications at once; 0: one a core
    int queue = 0;                   // verifications waiting at most; 0: four a worker
    int http_threads = 64;           // connections served at once
    int runs_per_minute = 30;        // new runs from one address in a minute
    int publications_per_hour = 10;  // level files published from one address in an hour
    int64_t run_expiry_s = 6 * 3600; // a run not submitted by then is refused
    int64_t allowance_ms = 2000;     // game time may pass the wall time by this much
    int verify_seconds = 20;         // a verification's wall-clock limit
    bool help = false;
};

// The defaults for what was not given, from the environment and the place
// of the binary. Empty on success, else the one-line error.
std::string parse_server_options(int argc, char** argv, ServerOptions& options);
