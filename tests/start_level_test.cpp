// A designer's start level (--level N): the first game plays level N at once, with its stage card only where a stage begins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/program.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/trace_reader.h"

namespace {

// The shipped campaign: thirty levels, then the closing level.
constexpr int CLOSING_LEVEL = 31;

}

// A key at 1000 ms: a stage card waits for it, and its level starts half a
// second later; without a card the level is under way at 500 ms.
TEST(StartLevel, TheFirstGameStartsAtTheLevelWithoutTheMenu)
{
    DataFolder data;
    write_file(data / "k", "1000 space\n");
    for (int n : {1, 2, 3, 4, 5, 28, 30, CLOSING_LEVEL}) {
        const std::string name = std::to_string(n);
        const RunResult r = run_in_process(
            {"--headless", "--keys", "k", "--until", "2500", "--level", name, "--trace", "t.jsonl"}, program_main);
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.err, "") << name;
        const std::vector<TraceEvent> events = read_trace(data / "t.jsonl");
        ASSERT_FALSE(events.empty()) << name;
        EXPECT_EQ(events[0].kind(), "level") << name << ": " << events[0].line;
        EXPECT_EQ(events[0].number("level"), n);
        EXPECT_TRUE(events_of_kind(events, "menu").empty()) << name;
        const bool card = (n - 1) % 3 == 0;
        if (card) {
            EXPECT_GE(events[0].t(), 1500) << "level " << n << " begins a stage: its card waits for a key";
        } else {
            EXPECT_EQ(events[0].t(), 500) << "level " << n << " is inside a stage: no card";
        }
    }
}

// After the designer's game the run goes on as any other: the menu comes,
// and its stage choice starts the next game as usual.
TEST(StartLevel, LaterGamesComeFromTheMenu)
{
    DataFolder data;
    write_file(data / "k", "1000 q\n+1000 space\n+1000 space\n+1000 space\n+1000 space\n+1000 q\n");
    const RunResult r =
        run_in_process({"--headless", "--keys", "k", "--level", "8", "--trace", "t.jsonl"}, program_main);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<TraceEvent> events = read_trace(data / "t.jsonl");
    std::vector<std::string> kinds;
    for (const TraceEvent& e : events) {
        if (e.kind() == "level" || e.kind() == "menu" || e.kind() == "over" || e.kind() == "quit") {
            kinds.push_back(e.kind() + (e.kind() == "level" ? " " + std::to_string(e.number("level")) : ""));
        }
    }
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(kinds[0], "level 8");
    EXPECT_EQ(kinds[1], "over");
    EXPECT_EQ(kinds[2], "menu");
    EXPECT_EQ(kinds[3], "level 1") << "the menu's space starts stage 1, not the designer's level";
}

// A bad level number is one line on standard error and status 64, before
// anything is drawn; past the closing level it is known once the file is read.
TEST(StartLevel, ABadLevelIsOneLineAndExit64)
{
    DataFolder data;
    const std::vector<std::string> bad = {
        "0", "-3", "two", "", "7x", "256", "99999", std::to_string(CLOSING_LEVEL + 1), "255"};
    for (const std::string& n : bad) {
        const RunResult r =
            run_in_process({"--headless", "--until", "100", "--level", n, "--trace", "t.jsonl"}, program_main);
        EXPECT_EQ(r.status, 64) << "--level " << n;
        const std::vector<std::string> lines = lines_of(r.err);
        ASSERT_EQ(lines.size(), 1u) << "--level " << n << ":\n" << r.err;
        EXPECT_NE(lines[0].find("--level"), std::string::npos) << lines[0];
        EXPECT_EQ(read_file(data / "t.jsonl"), "") << "--level " << n;
    }
    const RunResult missing = run_in_process({"--headless", "--level"}, program_main);
    EXPECT_EQ(missing.status, 64);
    EXPECT_EQ(lines_of(missing.err).size(), 1u) << missing.err;
}
