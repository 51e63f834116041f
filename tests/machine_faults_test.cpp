// Faults of the machine: no display, data files that cannot be read, outputs that cannot be written, huge key scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/program.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/trace.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/process.h"
#include "tests/support/trace_reader.h"

namespace fs = std::filesystem;

namespace {

const char LOADING[] = "WAIT A MOMENT.......\n";
const char NO_GRAPHICS[] = "\rERROR: Necesita tarjeta gráfica EGA o VGA.\n";
const char MISSING_TILE_FILE[] = "\nError: Fichero EVGRAPH.DAT no encontrado.\n";
const char MISSING_LEVEL_FILE[] = "\nError: Fichero LEVELS.DAT no encontrado.\n";

// Data files that are there but cannot be read are reported as missing, with
// the loader's own message, and never hang the start: a directory, a pipe
// with nobody writing to it, a device without end, a file without permission.
void expect_reported_as_missing(const char* file, const char* kind, const char* message)
{
    const std::string name = std::string(file) + " as " + kind;
    DataFolder d;
    fs::remove(d / file);
    const std::string path = d / file;
    if (std::string(kind) == "directory") {
        fs::create_directory(path);
    } else if (std::string(kind) == "pipe") {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else if (std::string(kind) == "device") {
        fs::create_symlink("/dev/zero", path);
    } else {
        write_file(path, "nivel 1\n");
        fs::permissions(path, fs::perms::none);
    }
    ProcessRun p = run_as_process(d.path(), {"--headless", "--trace", "t.jsonl"}, {}, 20);
    ASSERT_TRUE(p.finished) << name << ": the start hangs";
    EXPECT_EQ(p.status, 1) << name;
    EXPECT_EQ(p.out, std::string(message) + "\nTotal errors : 1 \n\n") << name;
    EXPECT_EQ(p.err, "") << name;
    EXPECT_EQ(read_file(d / "t.jsonl"), "") << name;
}

} // namespace

// However the display is missing, the run says so in the game's own words,
// prints nothing else and ends with status 2: it never plays on unseen.
TEST(MachineFaults, WithoutADisplayOnlyItsMessage)
{
    DataFolder d;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> environment;
    };
    const std::vector<Case> cases = {
        {"no display at all", {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}}},
        {"X11 asked for, no DISPLAY", {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "x11"}}},
        {"DISPLAY naming no server", {{"DISPLAY", ":4093"}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "x11"}}},
        {"a video driver that does not exist", {{"SDL_VIDEODRIVER", "nosuchdriver"}}},
    };
    for (const Case& c : cases) {
        ProcessRun p = run_as_process(d.path(), {}, c.environment, 20);
        ASSERT_TRUE(p.finished) << c.name << ": still running after 20 s with no display to show it";
        EXPECT_EQ(p.status, 2) << c.name;
        EXPECT_EQ(p.out, std::string(LOADING) + NO_GRAPHICS) << c.name;
        EXPECT_EQ(p.err, "") << c.name;
    }
}

TEST(MachineFaults, UnreadableDataFilesAreReportedAsMissing)
{
    // The tile file is read first; its failure leaves the level file unread.
    const char* const cases[][3] = {
        {"evgraph.dat", "directory", MISSING_TILE_FILE}, {"levels.dat", "directory", MISSING_LEVEL_FILE},
        {"evgraph.dat", "pipe", MISSING_TILE_FILE},      {"levels.dat", "pipe", MISSING_LEVEL_FILE},
        {"levels.dat", "device", MISSING_LEVEL_FILE},
    };
    for (const auto& c : cases) {
        expect_reported_as_missing(c[0], c[1], c[2]);
    }
}

TEST(MachineFaults, DataFileWithoutReadPermission)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop the superuser from reading";
    }
    expect_reported_as_missing("levels.dat", "no permission", MISSING_LEVEL_FILE);
    expect_reported_as_missing("evgraph.dat", "no permission", MISSING_TILE_FILE);
}

// An output that cannot even be opened is named in one line and the run never
// starts; one that fails while written (a full disk) is named when the run
// ends and the status says so: the loss is never silent.
TEST(MachineFaults, OutputsThatCannotBeWritten)
{
    TempFolder dir;
    const std::string folder = dir / "folder";
    fs::create_directory(folder);
    for (const char* option : {"--trace", "--wav", "--record", "--shot"}) {
        const std::string value = std::string(option) == "--shot" ? "5:" + folder : folder;
        bool game_ran = false;
        static bool* ran_flag = nullptr;
        ran_flag = &game_ran;
        RunResult r = run_in_process({"--headless", option, value}, [] {
            *ran_flag = true;
            return 0;
        });
        EXPECT_EQ(r.status, 73) << option;
        EXPECT_FALSE(game_ran) << option << ": the run started";
        EXPECT_EQ(lines_of(r.err).size(), 1u) << option << "\n" << r.err;
        EXPECT_NE(r.err.find(folder), std::string::npos) << option << "\n" << r.err;
        EXPECT_EQ(r.out, "") << option;
    }

    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    for (const char* option : {"--trace", "--wav", "--record", "--shot"}) {
        const std::string value = std::string(option) == "--shot" ? "end:/dev/full" : "/dev/full";
        RunResult r = run_in_process({"--headless", "--seed", "1", option, value}, [] {
            // Enough of every output to overflow any buffer on the way.
            for (int i = 0; i < 20000; i++) {
                trace_event("x", ",\"padding\":\"..............................................................\"");
                wait_ms(7);
            }
            return 0;
        });
        EXPECT_NE(r.status, 0) << option;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << option << "\n" << r.err;
        EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << option << "\n" << r.err;
        EXPECT_TRUE(fs::exists("/dev/full")) << "the device was taken for an unfinished output";
    }
}

// A disk that fills while the run writes: each output cut short is named and
// removed, not left behind as a file that passes for the run's. The disk is
// played by a limit on the size of files this process writes.
TEST(MachineFaults, OutputsCutShortByAFullDiskAreRemoved)
{
    DataFolder d;
    // A key every 7 ms, each read: the recording grows as the trace and the WAV do.
    std::string script = "seed 1\n";
    for (int i = 1; i <= 20000; i++) {
        script += std::to_string(7 * i) + " a\n";
    }
    write_file(d / "keys", script);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const rlimit small{65536, before.rlim_max};
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    RunResult r = run_in_process({"--headless", "--keys", d / "keys", "--trace", d / "t", "--wav", d / "w", "--record",
                                  d / "rec", "--shot", "5:" + d / "early.png"},
                                 [] {
                                     for (int i = 0; i < 20000; i++) {
                                         trace_event("x", ",\"padding\":\"................................\"");
                                         wait_ms(7);
                                         discard_keys();
                                     }
                                     return 0;
                                 });
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(r.status, 73);
    EXPECT_EQ(lines_of(r.err).size(), 3u) << r.err;
    for (const char* output : {"t", "w", "rec"}) {
        EXPECT_NE(r.err.find(d / output), std::string::npos) << output << " is not named:\n" << r.err;
        EXPECT_FALSE(fs::exists(d / output)) << output << " was left behind cut short";
    }
    EXPECT_FALSE(read_file(d / "early.png").empty()) << "a shot written whole was removed";
}

// A script of a million lines is read whole and the game plays on it; a bad
// millionth line is named by its number; a line of a megabyte is refused by
// its number. What such scripts cost in memory is measured by
// bench/key_script.cpp, not here.
TEST(MachineFaults, HugeKeyScripts)
{
    DataFolder d;
    // Space starts a game; the rest are keys the game reads and drops.
    std::string million = "seed 5\n1 space\n";
    million.reserve(12000000);
    for (long i = 2; i <= 1000000; i++) {
        million += std::to_string(i) + " a\n";
    }
    write_file(d / "million.keys", million);
    write_file(d / "bad.keys", million + "1000001 a #\n");
    write_file(d / "wide.keys", "seed 5\n0 a\n" + std::string(1 << 20, 'b') + "\n5 a\n");

    RunResult played = run_in_process(
        {"--headless", "--keys", d / "million.keys", "--until", "20000", "--trace", d / "t"}, program_main);
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.err, "");
    EXPECT_EQ(game_time(), 20000) << "the run stopped before its limit";
    EXPECT_FALSE(read_trace(d / "t").empty()) << "the game did not run";

    RunResult bad = run_in_process({"--headless", "--keys", d / "bad.keys"}, program_main);
    EXPECT_EQ(bad.status, 64);
    EXPECT_EQ(lines_of(bad.err).size(), 1u) << bad.err;
    EXPECT_NE(bad.err.find("line 1000002:"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "") << "the game started";

    RunResult wide = run_in_process({"--headless", "--keys", d / "wide.keys"}, program_main);
    EXPECT_EQ(wide.status, 64);
    EXPECT_EQ(lines_of(wide.err).size(), 1u) << wide.err;
    EXPECT_NE(wide.err.find("line 3:"), std::string::npos) << wide.err;
    EXPECT_EQ(wide.out, "") << "the game started";
}
