// Benchmark of whole headless games: how much faster than real time the game runs, played by keys or hands off.
//
// Usage: bench_headless_game [DATA [MS]]
//   DATA  folder holding evgraph.dat (default: share/zaldor beside the binary's
//         folder, where the build puts it)
//   MS    game time to simulate in each run, in ms (default 600000, ten minutes)
//
// Method: in a scratch folder holding evgraph.dat and a level file of its own
// (two short stages with the elevator and defects on), the program is run in
// process on the headless device twice, MS of game time each: once by a
// seeded random key script of play keys, once hands off (a space every five
// seconds). Each run is timed with steady_clock around run_program; its trace
// gives the pieces landed and levels finished. Printed per run: exit status,
// game time, wall time, pieces, levels, and game time over wall time.
// For instructions per simulated second, run it under callgrind:
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null bench_headless_game DATA 60000
// and divide the "Collected" total by twice the simulated seconds (2 x MS / 1000).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/program.h"
#include "platform/harness/run.h"
#include "platform/textfile_control.h"

namespace fs = std::filesystem;

namespace {

// Two stages, then the closing level: the elevator and defects on, and a
// preset of rows with one gap each, so random play clears rows, finishes
// levels and reaches every part of the piece loop.
std::string bench_level_file()
{
    std::string s = "velocidad 30\naceleracion 10\nlineas 2\nelevador 6\ndefectos 8\naltura 6\n";
    for (int n = 1; n <= 6; ++n) {
        s += "nivel " + std::to_string(n) + "\n";
        if (n % 3 == 1) {
            s += "nombre BENCH\n";
        }
        s += "pantalla\n";
        for (int i = 0; i < 6; ++i) {
            std::string row = "1234567123";
            row[static_cast<size_t>((n + 3 * i) % 10)] = '.';
            s += row + "\n";
        }
    }
    return s;
}

// Play keys at random moments; space starts a game from the menu and every
// key answers the stage card and the game over screen. No quit, no sound
// toggle, no key definition.
void write_random_keys(std::ofstream& f, long ms)
{
    const std::vector<std::string> keys = {"5", "9", "6", "4", "2", "8", "6", "4", "2", "space", "enter"};
    std::mt19937 generator(12345);
    std::uniform_int_distribution<int> gap(20, 250);
    std::uniform_int_distribution<size_t> which(0, keys.size() - 1);
    for (long t = 1; t < ms; t += gap(generator)) {
        f << t << ' ' << keys[which(generator)] << '\n';
    }
}

// Hands off: the pieces fall by the counter alone; a space every five
// seconds gets past the menu, the stage card and the game over screen, and
// is dropped during play.
void write_hands_off_keys(std::ofstream& f, long ms)
{
    for (long t = 1; t < ms; t += 5000) {
        f << t << " space\n";
    }
}

struct RunResult {
    int exit_status;
    double wall_ms;
    long pieces;
    long levels_finished;
};

RunResult run_game(void (*write_keys)(std::ofstream&, long), long ms)
{
    {
        std::ofstream f("keys.txt");
        f << "seed 4242\n";
        write_keys(f, ms);
    }
    const std::string until = std::to_string(ms);
    std::vector<std::string> args = {
        "bench_headless_game", "--headless", "--keys", "keys.txt", "--until", until, "--trace", "trace.jsonl"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }

    RunResult r{};
    const auto start = std::chrono::steady_clock::now();
    r.exit_status = run_program(static_cast<int>(args.size()), argv.data(), program_main);
    const auto end = std::chrono::steady_clock::now();
    r.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();

    std::ifstream t("trace.jsonl");
    std::string line;
    while (std::getline(t, line)) {
        r.pieces += line.find("\"ev\":\"piece\"") != std::string::npos;
        r.levels_finished += line.find("\"ev\":\"levelend\"") != std::string::npos;
    }
    return r;
}

void print_result(const char* heading, long ms, const RunResult& r)
{
    std::printf("%s\n", heading);
    std::printf("  exit status        %d\n", r.exit_status);
    std::printf("  game time          %ld ms\n", ms);
    std::printf("  wall time          %.1f ms\n", r.wall_ms);
    std::printf("  pieces landed      %ld\n", r.pieces);
    std::printf("  levels finished    %ld\n", r.levels_finished);
    std::printf("  game / wall time   %.0f x real time\n", r.wall_ms > 0 ? ms / r.wall_ms : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path data_dir = argc > 1 ? fs::absolute(argv[1]) : fs::path(installed_data_folder());
    const long ms = argc > 2 ? std::stol(argv[2]) : 600000;

    const fs::path dir = fs::temp_directory_path() / ("bench_headless_game." + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::error_code ec;
    fs::copy_file(data_dir / "evgraph.dat", dir / "evgraph.dat", fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "bench_headless_game: no evgraph.dat in %s\n", data_dir.c_str());
        return 1;
    }
    {
        std::ofstream f(dir / "levels.dat");
        f << bench_level_file();
    }
    fs::current_path(dir);

    const RunResult random_keys = run_game(write_random_keys, ms);
    const RunResult hands_off = run_game(write_hands_off_keys, ms);

    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir, ec);

    print_result("random keys", ms, random_keys);
    print_result("hands off", ms, hands_off);
    return random_keys.exit_status != 0 ? random_keys.exit_status : hands_off.exit_status;
}
