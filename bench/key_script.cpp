// Benchmark: reading a long key script, replaying it headless through the key queue, and what it costs a run in memory.
//
// Usage: bench_key_script [LINES [PROGRAM]]
//   LINES    key lines in the generated script (default 1000000)
//   PROGRAM  the game's binary for the resident sizes (default: zaldor
//            beside this benchmark, where the build puts both)
//
// Method. A script of LINES key lines (a seed, then a line every 1 to 7 ms of
// game time giving one or two bytes) is written to a temporary file, with a
// short one of its first 100 lines and one refused at its third line, a line
// of a megabyte.
//
// Resident size: PROGRAM is run as a child process, headless, for 20000 ms of
// game time, on each of the three scripts in turn, its output thrown away.
// Each child's peak resident set is the ru_maxrss that wait4() gives for it
// (KiB on Linux), so neither this process nor the other runs are counted.
// That figure also covers what fork() copied of this process before the exec,
// so these runs come first, while this process is small; its own peak is
// printed beside them. The huge run less the short run is what holding the
// script costs: each key line keeps a stamp (8 bytes), an end (4 bytes) and
// its key bytes (1.5 on average here), so a million lines of this script hold
// some 13.5 MB, a little more with the tables' growth. The refused line is never kept, so
// that run should sit near the short one.
//
// Speed: read_key_script() parses the whole script in this process, and
// run_program() replays it headless to a game that reads every byte through
// the blocking read, each timed on the wall clock.
//
// Exit status 0 when every byte of the script was read back and the three
// runs ended as they should (0, 0 and 64).
#include "platform/harness/key_script.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/harness/run.h"
#include "platform/keyboard.h"
#include "platform/textfile_control.h"

namespace fs = std::filesystem;

namespace {

long bytes_read = 0;

double seconds_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

int read_every_key()
{
    for (;;) {
        read_key();
        bytes_read++;
    }
    return 0;
}

bool write_script(const std::string& path, long lines)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(f, "seed 1\n");
    const char* keys[] = {"4", "6 6", "left", "space", "0x00 0x48", "enter"};
    for (long i = 0; i < lines; i++) {
        std::fprintf(f, "+%ld %s\n", i % 7 + 1, keys[i % 6]);
    }
    return std::fclose(f) == 0;
}

struct ChildRun {
    int status = -1;
    long peak_kib = 0;
};

// The program run on script as a child of its own, headless, for 20000 ms of game time.
ChildRun run_child(const std::string& program, const std::string& folder, const std::string& script)
{
    ChildRun run;
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return run;
    }
    if (child == 0) {
        const int null_fd = open("/dev/null", O_RDWR);
        if (chdir(folder.c_str()) != 0 || null_fd < 0) {
            _exit(126);
        }
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execl(program.c_str(), program.c_str(), "--headless", "--keys", script.c_str(), "--until", "20000",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage { };
    if (wait4(child, &status, 0, &usage) == child) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.peak_kib = usage.ru_maxrss;
    }
    return run;
}

long own_peak_kib()
{
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}

int main(int argc, char** argv)
{
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string program = argc > 2 ? argv[2] : (fs::path(program_folder()) / "zaldor").string();
    if (lines < 1) {
        std::fprintf(stderr, "usage: bench_key_script [LINES [PROGRAM]]\n");
        return 64;
    }
    std::string folder_template = (fs::temp_directory_path() / "bench_key_script_XXXXXX").string();
    if (mkdtemp(folder_template.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = folder_template;
    const std::string huge = (folder / "huge.keys").string();
    const std::string short_script = (folder / "short.keys").string();
    const std::string refused = (folder / "refused.keys").string();
    if (!write_script(huge, lines) || !write_script(short_script, lines < 100 ? lines : 100)) {
        return 1;
    }
    {
        FILE* f = std::fopen(refused.c_str(), "wb");
        if (f == nullptr) {
            std::perror(refused.c_str());
            return 1;
        }
        std::fprintf(f, "seed 1\n0 a\n%s\n5 a\n", std::string(1 << 20, 'b').c_str());
        std::fclose(f);
    }

    std::printf("resident size of a headless run of 20000 ms of %s (this process: %ld KiB):\n", program.c_str(),
                own_peak_kib());
    const ChildRun short_run = run_child(program, folder.string(), short_script);
    const ChildRun huge_run = run_child(program, folder.string(), huge);
    const ChildRun refused_run = run_child(program, folder.string(), refused);
    const std::string short_name = "short script, " + std::to_string(lines < 100 ? lines : 100) + " lines";
    const std::string huge_name = "huge script, " + std::to_string(lines) + " lines";
    std::printf("  %-32s %8ld KiB, status %d\n", short_name.c_str(), short_run.peak_kib, short_run.status);
    std::printf("  %-32s %8ld KiB, status %d, %+ld KiB over the short one\n", huge_name.c_str(), huge_run.peak_kib,
                huge_run.status, huge_run.peak_kib - short_run.peak_kib);
    std::printf("  %-32s %8ld KiB, status %d, %+ld KiB over the short one\n", "a line of a megabyte, refused",
                refused_run.peak_kib, refused_run.status, refused_run.peak_kib - short_run.peak_kib);

    auto t0 = std::chrono::steady_clock::now();
    KeyScript script;
    std::string error;
    FILE* f = std::fopen(huge.c_str(), "rb");
    const bool parsed = f != nullptr && read_key_script(f, script, error);
    if (f != nullptr) {
        std::fclose(f);
    }
    const double parse_seconds = seconds_since(t0);
    if (!parsed) {
        std::fprintf(stderr, "bench_key_script: %s\n", error.c_str());
        return 1;
    }
    const size_t bytes = script.bytes.size();
    script = KeyScript{};

    t0 = std::chrono::steady_clock::now();
    std::string a0 = "bench_key_script", a1 = "--headless", a2 = "--keys", a3 = huge;
    char* args[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    run_program(4, args, read_every_key);
    const double read_seconds = seconds_since(t0);
    fs::remove_all(folder);

    std::printf("%ld lines, %zu bytes: parsed in %.3f s, read back (%ld bytes) in %.3f s\n", lines, bytes,
                parse_seconds, bytes_read, read_seconds);
    const bool runs_ok = short_run.status == 0 && huge_run.status == 0 && refused_run.status == 64;
    return bytes_read == static_cast<long>(bytes) && runs_ok ? 0 : 1;
}
