// Whole runs of the program, headless: the menu, the key definition, the game over screen, the records, the ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "platform/square_wave.h"
#include "tests/support/fixtures.h"
#include "tests/support/trace_reader.h"

namespace {

namespace fs = std::filesystem;

// Levels 1 to 7: lastlevel is 8, so the menu takes the stage digits 1 and 2.
const char* const SEVEN_LEVELS = "nivel 1\nnivel 2\nnivel 3\nnivel 4\nnivel 5\nnivel 6\nnivel 7\n";

// Four-brick pieces; with seed 12 the first piece is the straight four,
// upright, and the bottom row waits for it in column 4.
const char* const ONE_GAP_LEVEL = "tetris\nnivel 1\nlineas 5\naltura 1\npantalla\n1111.11111\n";
const char* const STRAIGHT_FOUR_SEED = "12";

using MenuEvents = std::vector<std::pair<long long, long long>>;

// A temporary folder holding the tile file and a level file, where the
// program runs headless.
class Frontend : public ::testing::Test {
protected:
    TempFolder folder;
    std::string out;
    std::vector<TraceEvent> events;

    void SetUp() override
    {
        fs::copy_file(fs::path(ZALDOR_DATA_DIR) / "evgraph.dat", folder / "evgraph.dat");
    }

    void write_levels(const std::string& text)
    {
        write_file(folder / "levels.dat", text);
    }

    // Runs with the script; returns the exit status and keeps the output
    // and the trace.
    int run(const std::string& script, const std::string& seed = "1", const std::string& extra = "")
    {
        write_file(folder / "keys.txt", script);
        const std::string command = "cd '" + folder.path() + "' && '" + lone_binary() +
            "' --headless --keys keys.txt --trace trace.jsonl --seed " + seed + " " + extra + " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        out = read_file(folder / "out.txt");
        events = read_trace(folder / "trace.jsonl");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<TraceEvent> events_of(const std::string& kind) const
    {
        return events_of_kind(events, kind);
    }

    // (t, code) of every menu event.
    MenuEvents menus() const
    {
        MenuEvents menu_events;
        for (const TraceEvent& e : events_of("menu")) {
            menu_events.emplace_back(e.t(), e.number("code"));
        }
        return menu_events;
    }
};

TEST_F(Frontend, MenuAnswersOnlyItsKeys)
{
    struct MenuCase {
        const char* name;
        const char* script;
        MenuEvents expected;
    };
    const MenuCase cases[] = {
        {"space starts at stage 1", "500 space\n", {{500, 0}}},
        {"3 is above the bound, 2 is taken on the next poll", "500 3 2\n", {{501, 50}}},
        {"0, K and Q are dropped", "500 0 K Q\n900 q\n", {{900, -1}}},
        {"an extended key is judged by its scan code", "500 0x00 0x31\n", {{501, 49}}},
        {"bytes above 127 are negative and never answer", "500 0xB1 0xF1 0xEB 0xA0 space\n", {{504, 0}}},
        {"keys waiting when the menu opens are discarded", "0 space\n700 q\n", {{700, -1}}},
        {"five prompts of 1000 polls; a key after the last poll is discarded", "5000 1\n5500 space\n", {{6000, 0}}},
        {"a key typed during the pause answers the first prompt", "5001 q\n", {{6000, -1}}},
    };
    write_levels(SEVEN_LEVELS);
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.script), 0);
        EXPECT_EQ(menus(), c.expected);
    }
}

TEST_F(Frontend, MenuChoosesTheStage)
{
    write_levels(SEVEN_LEVELS);
    // The second stage begins at level 4; its card waits for the space.
    EXPECT_EQ(run("500 2\n600 space\n"), 0);
    ASSERT_EQ(events_of("level").size(), 1u);
    EXPECT_EQ(events_of("level")[0].number("level"), 4);
}

TEST_F(Frontend, ProgramQuitsFromTheMenu)
{
    write_levels(SEVEN_LEVELS);
    EXPECT_EQ(run("300 q\n+5000 space\n"), 0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind(), "menu");
    EXPECT_EQ(events[0].number("code"), -1);
    EXPECT_EQ(events[1].kind(), "quit");
    EXPECT_EQ(events[1].t(), 300);
}

TEST_F(Frontend, ProgramStopsOnLevelFileErrors)
{
    write_levels("nivel 1\nlineas 0\nvelocidad 101\n");
    EXPECT_EQ(run("100 space\n"), 1);
    const std::string total = "\nTotal errors : 2 \n\n";
    ASSERT_GE(out.size(), total.size());
    EXPECT_EQ(out.substr(out.size() - total.size()), total);
    EXPECT_TRUE(events.empty());

    EXPECT_EQ(run("100 space\n", "1", "--check"), 1);
    write_levels(SEVEN_LEVELS);
    EXPECT_EQ(run("100 space\n", "1", "--check"), 0);
    EXPECT_EQ(out.find("Total errors"), std::string::npos) << out;
    EXPECT_TRUE(events.empty());

    fs::remove(folder / "levels.dat");
    EXPECT_EQ(run("100 space\n"), 1);
    EXPECT_NE(out.find("\nTotal errors : 1 \n\n"), std::string::npos) << out;
    EXPECT_TRUE(events.empty());
}

TEST_F(Frontend, DefinedKeysTakeEffectInPlay)
{
    write_levels(ONE_GAP_LEVEL);
    // All eight typed ahead: one action a second. Then in play: the old
    // "4" does nothing, "K" acts as the left arrow, "P" as the down arrow,
    // and "z" is the new quit key.
    const char* script = "100 k\n"
                         "200 left right a b down m x z\n"
                         "9000 space\n"
                         "9100 space\n"
                         "11000 4 4 K K left\n"
                         "11100 P P P P P P P P P P P P P P P P down\n"
                         "14000 z\n";
    EXPECT_EQ(run(script, STRAIGHT_FOUR_SEED), 0);

    ASSERT_EQ(events_of("keys").size(), 1u);
    const TraceEvent keys = events_of("keys")[0];
    EXPECT_EQ(keys.t(), 8200);
    EXPECT_EQ(keys.list("keys"), (std::vector<long long>{'a', 'b', 77, 75, 80, 'x', 'z', 'm'}));
    EXPECT_EQ(menus(), (MenuEvents{{8200, 1}, {9000, 0}}));

    ASSERT_GE(events_of("piece").size(), 1u);
    const TraceEvent piece = events_of("piece")[0];
    ASSERT_EQ(piece.number("piece"), 1) << "the seed no longer gives the straight four first";
    EXPECT_EQ(piece.number("col"), 1);
    EXPECT_EQ(piece.number("row"), 15); // on the bottom row's brick in column 1

    ASSERT_EQ(events_of("over").size(), 1u);
    EXPECT_EQ(events_of("over")[0].t(), 14000);
    EXPECT_EQ(events_of("over")[0].text("why"), "quit");
}

// The shown key is the typed character, or "*" for an extended key, both
// while the new key shows and when the screen is visited again.
TEST_F(Frontend, KeyDefinitionShowsAnAsteriskForExtendedKeys)
{
    write_levels(SEVEN_LEVELS);
    // The definition screen as the new left key shows, and when visited again.
    auto shots_defining_left_as = [&](const std::string& left) {
        const std::string script = "100 k\n200 " + left + " right a b down m x z\n9000 k\n12000 q\n";
        EXPECT_EQ(run(script, "1", "--shot 700:new_key.png --shot 9500:visited_again.png"), 0);
        return std::make_pair(read_file(folder / "new_key.png"), read_file(folder / "visited_again.png"));
    };
    const auto arrow = shots_defining_left_as("left");
    const auto asterisk = shots_defining_left_as("*");
    const auto letter = shots_defining_left_as("a");
    ASSERT_FALSE(arrow.first.empty());
    ASSERT_FALSE(arrow.second.empty());
    EXPECT_EQ(arrow.first, asterisk.first);
    EXPECT_EQ(arrow.second, asterisk.second);
    EXPECT_NE(arrow.first, letter.first);
    EXPECT_NE(arrow.second, letter.second);
}

// Samples of the data chunk of a 16-bit mono WAV file.
std::vector<int16_t> wav_samples(const std::string& wav)
{
    std::vector<int16_t> samples;
    size_t i = 12;
    while (i + 8 <= wav.size()) {
        const std::string id = wav.substr(i, 4);
        uint32_t length = 0;
        for (int b = 3; b >= 0; b--) {
            length = length << 8 | static_cast<uint8_t>(wav[i + 4 + b]);
        }
        if (id == "data") {
            for (size_t k = i + 8; k + 1 < i + 8 + length && k + 1 < wav.size(); k += 2) {
                samples.push_back(
                    static_cast<int16_t>(static_cast<uint8_t>(wav[k]) | static_cast<uint8_t>(wav[k + 1]) << 8));
            }
            break;
        }
        i += 8 + length + (length & 1);
    }
    return samples;
}

// The quit key ends the game at 1000: the sweep (or the silent pause) runs
// first, the keys typed meanwhile are discarded, and two reads close it.
TEST_F(Frontend, GameOverSweepsOrPausesBeforeTheRecords)
{
    struct GameOverCase {
        const char* name;
        const char* script;
        long long pause;
    } const cases[] = {
        {"sound on: 400 steps of four 1 ms tones", "100 space\n200 space\n1000 q\n+1600 x\n+1 a\n+1 b\n", 1600},
        {"sound off: a silent 2000 ms", "100 space\n200 space\n900 s\n1000 q\n+2000 x\n+1 a\n+1 b\n", 2000},
    };
    write_levels(SEVEN_LEVELS);
    for (const GameOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.script, "1", "--wav sound.wav --until 4000"), 0);
        ASSERT_EQ(events_of("over").size(), 1u);
        ASSERT_EQ(events_of("over")[0].t(), 1000);
        ASSERT_EQ(events_of("records").size(), 1u);
        EXPECT_EQ(events_of("records")[0].t(), 1000 + c.pause + 2);

        // From the quit key to the first read: the sweep, or nothing.
        SquareWave wave;
        std::vector<int16_t> expected;
        for (int f = 500; f > 100 && c.pause == 1600; f--) {
            for (int d = 1; d <= 4; d++) {
                const int64_t t = 1000 + (500 - f) * 4 + d - 1;
                wave.change(static_cast<uint32_t>(f / d));
                for (int64_t k = sample_at(t); k < sample_at(t + 1); k++) {
                    expected.push_back(wave.next_sample());
                }
            }
        }
        const int64_t from = sample_at(1000);
        while (static_cast<int64_t>(expected.size()) < sample_at(1000 + c.pause + 1) - from) {
            expected.push_back(0);
        }
        const std::vector<int16_t> heard = wav_samples(read_file(folder / "sound.wav"));
        const int64_t to = from + static_cast<int64_t>(expected.size());
        ASSERT_GE(static_cast<int64_t>(heard.size()), to);
        const std::vector<int16_t> span(heard.begin() + from, heard.begin() + to);
        EXPECT_TRUE(span == expected);
    }
}

// A first game scores one line; a second scores nothing and leaves the
// records. An extended key at the first read also answers the second.
TEST_F(Frontend, GameOverKeepsTheRecordsOfTheRun)
{
    write_levels(ONE_GAP_LEVEL);
    const char* script = "100 space\n"
                         "200 space\n"
                         "1000 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"
                         "3000 q\n"
                         "+1700 a\n"
                         "+1 b\n"
                         "+500 space\n"
                         "+100 space\n"
                         "+1000 q\n"
                         "+1700 left\n";
    EXPECT_EQ(run(script, STRAIGHT_FOUR_SEED), 0);

    const std::vector<TraceEvent> game_overs = events_of("over");
    ASSERT_EQ(game_overs.size(), 2u);
    ASSERT_EQ(events_of("piece").size(), 1u);
    ASSERT_EQ(events_of("piece")[0].number("piece"), 1) << "the seed no longer gives the straight four first";
    EXPECT_EQ(game_overs[0].number("score"), 100);
    EXPECT_EQ(game_overs[0].number("lines"), 1);
    EXPECT_EQ(game_overs[1].number("score"), 0);
    EXPECT_EQ(game_overs[1].number("lines"), 0);

    const std::vector<TraceEvent> records = events_of("records");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].t(), 3000 + 1700 + 1);
    EXPECT_EQ(records[0].number("maxscore"), 100);
    EXPECT_EQ(records[0].number("maxlines"), 1);
    EXPECT_EQ(records[1].t(), game_overs[1].t() + 1700);
    EXPECT_EQ(records[1].number("maxscore"), 100);
    EXPECT_EQ(records[1].number("maxlines"), 1);
}

} // namespace
