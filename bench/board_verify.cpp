// Benchmark of the board's verification: how many games of a given length the server's verifiers play again per second.
//
// Usage: bench_board_verify GAME REPLAY DATA SCRIPT SEED [COUNT [WORKERS [UNTIL]]]
//   GAME     the game's binary (build/bin/zaldor)
//   REPLAY   the server's replaying helper (build/libexec/zaldor/replay)
//   DATA     a folder with evgraph.dat and the levels.dat the script plays
//   SCRIPT   the key script to verify, made for SEED (board_bot makes one)
//   COUNT    how many times it is verified (default 40)
//   WORKERS  verifiers at once (default: the number of cores)
//   UNTIL    where the server stops the replay, in game ms: the wall time
//            since the run began plus the allowance (default 632000, a
//            ten-minute game submitted half a minute after its end)
//
// Method: the server's own Verifier (the confined child, its temporary
// folder, the trace read for the first game's end) is handed COUNT copies of
// the script at once, behind a queue that holds them all; the wall time from
// the first hand-over to the last answer, by steady_clock, gives games
// verified per second. The processor time the children used (getrusage of
// RUSAGE_CHILDREN) gives the cost of one verification whatever else the
// machine runs, and what the cores would verify if they had nothing else
// to do. Printed: the first game's end in game time (so the game's length is
// known), its score, the count, the wall time, the rate, the processor time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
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
    if (argc < 6) {
        std::fputs("usage: bench_board_verify GAME REPLAY DATA SCRIPT SEED [COUNT [WORKERS [UNTIL]]]\n", stderr);
        return 64;
    }
    const std::string data = argv[3];
    const int count = argc > 6 ? std::atoi(argv[6]) : 40;
    const int workers = argc > 7 ? std::atoi(argv[7]) : static_cast<int>(std::thread::hardware_concurrency());
    GameToVerify game;
    game.keys = read_whole(argv[4]);
    game.seed = static_cast<uint16_t>(std::atoi(argv[5]));
    game.level_file = read_whole(data + "/levels.dat");
    game.until_ms = argc > 8 ? std::atoll(argv[8]) : 632000;
    ChildLimits limits;
    Verifier verifier(argv[1], argv[2], "", read_whole(data + "/evgraph.dat"), workers, static_cast<size_t>(count),
                      limits);

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::future<VerifiedRun>> answers;
    for (int i = 0; i < count; i++) {
        answers.push_back(*verifier.verify(game));
    }
    VerifiedRun first;
    for (auto& a : answers) {
        VerifiedRun r = a.get();
        if (r.result != VerifiedRun::Result::GAME_OVER) {
            std::fprintf(stderr, "a verification failed: %s\n", r.failure.c_str());
            return 1;
        }
        first = r;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    struct rusage children;
    getrusage(RUSAGE_CHILDREN, &children);
    const double cpu = static_cast<double>(children.ru_utime.tv_sec + children.ru_stime.tv_sec) +
        static_cast<double>(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e6;
    const double cores = static_cast<double>(std::thread::hardware_concurrency());
    std::printf("game of %.1f s (game time), score %u; %d verified by %d workers in %.2f s: %.1f games a second;\n"
                "processor time %.3f s a verification: %.1f games a second on %.0f cores with nothing else to do\n",
                static_cast<double>(first.end_ms) / 1000.0, first.score, count, workers, seconds, count / seconds,
                cpu / count, cores * count / cpu, cores);
    return 0;
}
