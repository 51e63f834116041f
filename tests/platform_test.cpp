// The run core: the random generator, text files, game time and the key queue, stop rules, recordings, the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/trace_reader.h"

namespace {

// What the small games below saw, written out for comparison.
std::string seen;
// A game sets this as its last step, so a test can tell whether the run ever reached that point.
bool game_ran = false;

// Each note ends in a space, which is why the expected strings end in one.
void note(const std::string& s)
{
    seen += s + " ";
}

// The stamps of a trace's events, each followed by a space.
std::string stamps_of(const std::vector<TraceEvent>& events)
{
    std::string stamps;
    for (const TraceEvent& e : events) {
        stamps += std::to_string(e.t()) + " ";
    }
    return stamps;
}

}

TEST(RandomGenerator, FirstValuesOfASeed)
{
    // By hand: state = state x 1103515245 + 12345 mod 2^32, value = bits 16 to 30.
    struct Case {
        uint16_t seed;
        // The first six values after seeding.
        int16_t values[6];
    };
    const Case cases[] = {
        {0, {0, 21468, 9988, 22117, 3498, 16927}},
        {4242, {26623, 32318, 19077, 32266, 1065, 23368}},
        {65535, {3238, 11170, 25403, 26479, 27206, 17979}},
    };
    for (const Case& c : cases) {
        // Seeding again for each case restarts the sequence, so no row depends on the one before
        // it.
        seed_random(c.seed);
        for (int16_t v : c.values) {
            EXPECT_EQ(random_value(), v) << "seed " << c.seed;
        }
    }
}

TEST(RandomGenerator, SeedOfTheRunComesFromOptionThenScript)
{
    TempFolder dir;
    write_file(dir / "s.keys", "seed 4242\n0 a\n");
    auto game = [] {
        // Seeding with 1 first shows that seed_random_for_run replaces any earlier seed.
        seed_random(1);
        seed_random_for_run();
        seen = std::to_string(random_value());
        return 0;
    };
    // 26623 is the first value of seed 4242 in the table above. It appears whether the seed comes
    // from --seed or from the script's seed line.
    EXPECT_EQ(run_in_process({"--headless", "--seed", "4242"}, game).status, 0);
    EXPECT_EQ(seen, "26623");
    run_in_process({"--headless", "--keys", dir / "s.keys"}, game);
    EXPECT_EQ(seen, "26623");
    // The option wins over the script: --seed 0 gives 0, the first value of seed 0.
    run_in_process({"--headless", "--keys", dir / "s.keys", "--seed", "0"}, game);
    EXPECT_EQ(seen, "0");
}

TEST(TextFile, CarriageReturnsDroppedAndDataCutAt1A)
{
    TempFolder dir;
    // The literal is split after \x1A because "f" is a hex digit and would otherwise join the
    // escape.
    write_file(dir / "a.txt",
               std::string("one\r\ntwo\rthree\n\r\nfour\x1A"
                           "five\n"));
    ASSERT_TRUE(open_text_file((dir / "a.txt").c_str()));
    std::string read_back;
    char buffer[90];
    // read_line_piece returns the length of the piece, and 0 once the data is done.
    while (int n = read_line_piece(buffer, sizeof buffer)) {
        read_back += std::string(buffer, n) + "|";
    }
    // A carriage return is dropped wherever it stands, so "two\rthree" reads as one line, and
    // nothing after \x1A is read.
    EXPECT_EQ(read_back, "one\n|twothree\n|\n|four|");
    close_text_file();
}

TEST(TextFile, PiecesOfAtMost89Characters)
{
    TempFolder dir;
    // 88 a's plus their newline make 89 characters. 89 b's fill the buffer, so their newline, with
    // the \r dropped, comes as a piece of its own. 90 c's split into 89 and "c\n".
    std::string contents = std::string(88, 'a') + "\n" + std::string(89, 'b') + "\r\n" + std::string(90, 'c') + "\n";
    write_file(dir / "l.txt", contents);
    ASSERT_TRUE(open_text_file((dir / "l.txt").c_str()));
    std::vector<std::string> pieces;
    char buffer[90];
    while (int n = read_line_piece(buffer, sizeof buffer)) {
        // The 90-byte buffer holds at most 89 characters plus the terminating '\0'.
        EXPECT_EQ(buffer[n], '\0');
        pieces.push_back(std::string(buffer, n));
    }
    std::vector<std::string> expected = {std::string(88, 'a') + "\n", std::string(89, 'b'), "\n", std::string(89, 'c'),
                                         "c\n"};
    EXPECT_EQ(pieces, expected);
    close_text_file();
}

TEST(TextFile, BlocksAndFilesThatCannotBeRead)
{
    TempFolder dir;
    // read_block also drops the \x0D in the middle, so four bytes read as three.
    write_file(dir / "b.dat", std::string("\x01\x0D\x02\x03", 4));
    ASSERT_TRUE(open_text_file((dir / "b.dat").c_str()));
    uint8_t buffer[8] = {};
    EXPECT_EQ(read_block(buffer, 2), 2);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 2);
    // Asking for 8 gives the one byte left.
    EXPECT_EQ(read_block(buffer, 8), 1);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(read_block(buffer, 8), 0);

    // A directory cannot be opened as a text file.
    EXPECT_FALSE(open_text_file(dir.path().c_str()));
    EXPECT_FALSE(open_text_file((dir / "missing.dat").c_str()));
    // After a failed open, reading yields nothing.
    EXPECT_EQ(read_line_piece(reinterpret_cast<char*>(buffer), 8), 0);
}

TEST(GameTime, WaitsStampsAndBlockingReads)
{
    TempFolder dir;
    // "50 x y" puts two keys at 50 ms, a and b arrive at 100, and "up" at 250 gives a two-byte
    // code.
    write_file(dir / "k", "50 x y\n100 a\n100 b\n250 up\n");
    auto game = [] {
        // Notes the game time, followed by + if a key is waiting and - if not.
        auto look = [] { note(std::to_string(game_time()) + (key_waiting() ? "+" : "-")); };
        look();
        wait_ms(49);
        look();
        wait_ms(1);
        look();
        discard_keys(); // x and y, visible now; a is not yet
        look();
        wait_ms(49);
        look();
        wait_ms(1);
        look();
        note(std::string(1, static_cast<char>(read_key())));
        note(std::string(1, static_cast<char>(read_key())));
        look();
        // The queue is empty, so read_key advances game time to the next stamp, 250.
        uint8_t zero = read_key(); // blocks until 250
        uint8_t scan = read_key();
        note(std::to_string(zero) + "," + std::to_string(scan) + "@" + std::to_string(game_time()));
        read_key(); // nothing left: the run stops here
        game_ran = true;
        return 5;
    };
    seen.clear();
    game_ran = false;
    RunResult r = run_in_process({"--headless", "--keys", dir / "k"}, game);
    EXPECT_EQ(r.status, 0);
    // The run ends inside read_key, so the game's return value of 5 never becomes the status and
    // game_ran stays false.
    EXPECT_FALSE(game_ran);
    EXPECT_EQ(seen, "0- 49- 50+ 50- 99- 100+ a b 100- 0,72@250 ");
    // The clock stays at 250, the stamp of the last key.
    EXPECT_EQ(game_time(), 250);
}

TEST(GameTime, StopRules)
{
    // Traces one event after each 300 ms wait.
    auto waits = [] {
        for (;;) {
            wait_ms(300);
            trace_event("tic", "");
        }
        return 0;
    };
    // Traces one event after each key read.
    auto reads = [] {
        for (;;) {
            read_key();
            trace_event("key", "");
        }
        return 0;
    };
    struct Case {
        std::vector<std::string> args;
        const char* script;
        int (*game)();
        const char* first_stamps; // the first stamps of the trace
        size_t events;
        int64_t end;
    };
    // With --until 1000, waits end at 300, 600 and 900, and the fourth is cut off at 1000. With
    // --until 900 the wait that reaches 900 does not return, so there are only two events. With no
    // limit and no keys the run stops at 600000: 2000 waits reach it but the last does not return,
    // leaving 1999 events. A key at 1000 moves the stop to 601000, which allows 2003 full waits.
    const Case cases[] = {
        {{"--until", "1000"}, nullptr, waits, "300 600 900 ", 3, 1000},
        {{"--until", "900"}, nullptr, waits, "300 600 ", 2, 900},
        {{"--until", "0"}, nullptr, waits, "", 0, 0},
        {{}, nullptr, waits, "300 600 ", 1999, 600000},    // no keys: 0 + 600000
        {{}, "1000 a\n", waits, "300 600 ", 2003, 601000}, // last stamp + 600000
        {{"--until", "5000"}, "1000 a\n", waits, "300 600 ", 16, 5000},
        {{"--until", "500"}, "100 a\n700 b\n", reads, "100 ", 1, 500},
        {{"--until", "700"}, "100 a\n700 b\n", reads, "100 ", 1, 700}, // a byte stamped at the limit
        {{"--until", "0"}, "0 a\n", reads, "", 0, 0},
        {{}, "100 a\n200 b\n", reads, "100 200 ", 2, 200}, // the script runs out
    };
    for (const Case& c : cases) {
        // A fresh folder for each case keeps an earlier trace from being read.
        TempFolder dir;
        std::vector<std::string> args = {"--headless", "--trace", dir / "t.jsonl"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.script != nullptr) {
            write_file(dir / "k", c.script);
            args.insert(args.end(), {"--keys", dir / "k"});
        }
        RunResult r = run_in_process(args, c.game);
        const std::vector<TraceEvent> events = read_trace(dir / "t.jsonl");
        const std::string stamps = stamps_of(events);
        const std::string name = testing::PrintToString(args);
        EXPECT_EQ(r.status, 0) << name;
        // Only the leading stamps are compared, since some runs trace thousands of events.
        EXPECT_EQ(stamps.substr(0, std::string(c.first_stamps).size()), c.first_stamps) << name;
        EXPECT_EQ(events.size(), c.events) << name;
        EXPECT_EQ(game_time(), c.end) << name;
    }
}

TEST(Recording, RecordingReplaysTheSameRun)
{
    TempFolder dir;
    write_file(dir / "k",
               "seed 77\n"
               "5 a\n"
               "+0 b\n"
               "300 up down\n"
               "301 0x00\n"
               "301 0x41\n"
               "2000 0x00 q\n"
               "9000 space #\n");
    // The last line is bad: '#' may not be a key.
    RunResult refused = run_in_process({"--headless", "--keys", dir / "k"}, [] { return 0; });
    EXPECT_EQ(refused.status, 64);
    EXPECT_NE(refused.err.find("line 8:"), std::string::npos) << refused.err;
    EXPECT_EQ(lines_of(refused.err).size(), 1u);

    std::string script = read_file(dir / "k");
    // Dropping the last three characters, " #\n", leaves "9000 space", and a final line at 9500 is
    // added.
    write_file(dir / "k", script.substr(0, script.size() - 3) + "\n9500 0x00\n");
    // The game reads a key when one is waiting and traces its byte and a random value. Otherwise
    // it waits 1 to 97 ms chosen by the generator, so both the trace and the timing depend on the
    // seed and on when keys arrive.
    auto game = [] {
        seed_random_for_run();
        for (;;) {
            if (key_waiting()) {
                uint8_t b = read_key();
                char fields[64];
                std::snprintf(fields, sizeof fields, ",\"b\":%u,\"r\":%d", b, random_value());
                trace_event("key", fields);
            } else {
                wait_ms(static_cast<uint16_t>(1 + random_value() % 97));
            }
        }
        return 0;
    };
    RunResult r1 =
        run_in_process({"--headless", "--keys", dir / "k", "--record", dir / "r1", "--trace", dir / "t1"}, game);
    EXPECT_EQ(r1.status, 0);
    // The recording is written in a single form: the seed line leads, "+0 b" joins the line at 5,
    // and the two lines at 301 come out as "301 f7".
    EXPECT_EQ(read_file(dir / "r1"),
              "seed 77\n"
              "5 a b\n"
              "300 up down\n"
              "301 f7\n"
              "2000 0x00 q\n"
              "9000 space\n"
              "9500 0x00\n");
    // Replays the recording while recording again.
    RunResult r2 =
        run_in_process({"--headless", "--keys", dir / "r1", "--record", dir / "r2", "--trace", dir / "t2"}, game);
    EXPECT_EQ(r2.status, 0);
    EXPECT_EQ(read_trace(dir / "t1").size(), 12u);
    // Replaying gives the same trace and writes back the same recording.
    EXPECT_EQ(read_file(dir / "t1"), read_file(dir / "t2"));
    EXPECT_EQ(read_file(dir / "r1"), read_file(dir / "r2"));
}

TEST(CommandLine, BadOptionsStopBeforeAnything)
{
    // Each of these must be refused with status 64 before the game runs.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--headless", "extra"},
        {"--seed"},
        {"--seed", "65536"},
        {"--seed", "-1"},
        {"--seed", "12x"},
        {"--seed", "1", "--seed", "2"},
        {"--until", ""},
        {"--until", "-5"},
        {"--shot", "abc"},
        {"--shot", "100"},
        {"--shot", "100:"},
        {"--shot", "x:f.png"},
        {"--keys"},
        {"--headless=yes"},
        {"--trace"},
    };
    for (const auto& args : cases) {
        game_ran = false;
        RunResult r = run_in_process(args, [] {
            game_ran = true;
            return 0;
        });
        std::string name = testing::PrintToString(args);
        EXPECT_EQ(r.status, 64) << name;
        EXPECT_FALSE(game_ran) << name;
        // rfind at position 0 tests that stderr starts with "zaldor: ".
        EXPECT_EQ(r.err.rfind("zaldor: ", 0), 0u) << name;
        EXPECT_NE(r.err.find("\nusage: zaldor"), std::string::npos) << name;
    }

    // --help prints usage on stdout with status 0, so the game's 3 is not what comes back.
    RunResult help = run_in_process({"--help"}, [] { return 3; });
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: zaldor", 0), 0u);

    // Both spellings of a value work.
    run_in_process({"--headless", "--seed=4242"}, [] {
        seed_random_for_run();
        seen = std::to_string(random_value());
        return 0;
    });
    EXPECT_EQ(seen, "26623");
}

TEST(CommandLine, MissingScriptAndUnwritableOutputs)
{
    TempFolder dir;
    // A missing key script fails the run and names the path.
    RunResult missing = run_in_process({"--headless", "--keys", dir / "none.keys"}, [] { return 0; });
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find(dir / "none.keys"), std::string::npos);

    const std::string unwritable = dir / "no-such-dir/out";
    // The last case pairs writable outputs with one unwritable shot.
    const std::vector<std::vector<std::string>> cases = {
        {"--trace", unwritable},
        {"--wav", unwritable},
        {"--record", unwritable},
        {"--shot", "10:" + unwritable},
        {"--shot", "end:" + unwritable},
        {"--trace", dir / "t", "--shot", "end:" + dir / "s.png", "--shot", "0:" + unwritable},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.begin(), c.end());
        game_ran = false;
        RunResult r = run_in_process(args, [] {
            game_ran = true;
            return 0;
        });
        std::string name = testing::PrintToString(args);
        // Each refusal exits with status 73 without running the game, and writes one stderr line
        // naming the path.
        EXPECT_EQ(r.status, 73) << name;
        EXPECT_FALSE(game_ran) << name;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << name;
        EXPECT_NE(r.err.find(unwritable), std::string::npos) << name << r.err;
    }
    // The shot of a refused run is never drawn.
    EXPECT_EQ(read_file(dir / "s.png"), "");
}
