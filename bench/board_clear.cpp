// Benchmark of a publication's verification: how long the server's verifier takes over a level file and the clear that finishes it.
//
// Usage: bench_board_clear GAME REPLAY LEVEL_SUMMARY DATA SCRIPT SEED [COUNT]
//   GAME           the game's binary (build/bin/zaldor)
//   REPLAY         the server's replaying helper (build/libexec/zaldor/replay)
//   LEVEL_SUMMARY  the server's helper (build/libexec/zaldor/level_summary)
//   DATA           a folder with evgraph.dat and the levels.dat the clear finishes
//   SCRIPT         the clear, made for SEED (board_bot makes one)
//   COUNT          how many times it is verified, one after another (default 10)
//
// Method: the server's own Verifier with one worker is handed the file and
// its clear COUNT times, each once the one before was answered, as a
// publication arrives at an idle server: the game's check of the file, the
// helper's reading of its levels and stages, the clear played to its last
// level, each in its confined child. The wall time of each, by
// steady_clock, gives the median and the slowest; the processor time the
// children used (getrusage of RUSAGE_CHILDREN) the cost of one. Printed: the
// levels, the game time at which the clear finished the last one, the
// script's size, and the times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "server/verifier.h"

namespace {

std::string read_whole(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::fputs("usage: bench_board_clear GAME REPLAY LEVEL_SUMMARY DATA SCRIPT SEED [COUNT]\n", stderr);
        return 64;
    }
    const std::string data = argv[4];
    const int count = argc > 7 ? std::atoi(argv[7]) : 10;
    LevelFileToCheck file;
    file.level_file = read_whole(data + "/levels.dat");
    file.keys = read_whole(argv[5]);
    file.seed = static_cast<uint16_t>(std::atoi(argv[6]));
    // As if the clear arrived long after it began: no real-time limit cuts it.
    file.until_ms = 24 * 3600 * 1000;
    Verifier verifier(argv[1], argv[2], argv[3], read_whole(data + "/evgraph.dat"), 1, 1, ChildLimits{});

    std::vector<double> seconds;
    CheckedLevelFile checked;
    for (int i = 0; i < count; i++) {
        const auto start = std::chrono::steady_clock::now();
        checked = verifier.check(file)->get();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (checked.result != CheckedLevelFile::Result::CLEARED) {
            std::fprintf(stderr, "the clear was not accepted (%d, reached level %d): %s\n",
                         static_cast<int>(checked.result), checked.reached_level, checked.failure.c_str());
            return 1;
        }
    }
    struct rusage children;
    getrusage(RUSAGE_CHILDREN, &children);
    const double cpu = static_cast<double>(children.ru_utime.tv_sec + children.ru_stime.tv_sec) +
        static_cast<double>(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e6;
    std::sort(seconds.begin(), seconds.end());
    std::printf("a clear of %d levels, finished at %.1f s of game time, script of %zu bytes; verified %d times: "
                "median %.0f ms, slowest %.0f ms, processor time %.0f ms a verification\n",
                checked.level_count, static_cast<double>(checked.clear_ms) / 1000.0, file.keys.size(), count,
                seconds[seconds.size() / 2] * 1000.0, seconds.back() * 1000.0, cpu / count * 1000.0);
    return 0;
}
