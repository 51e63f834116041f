// Hundreds of games from random key scripts: the state a correct game keeps after every event, and recordings that replay them exactly.
//
// A failure names the generator's seed. To look at one script alone:
//   ZALDOR_SOAK_SEED=N zaldor_tests --gtest_filter='Soak*'
// runs only that seed and writes its script to soak-N.keys in the current
// directory, ready for `zaldor --headless --keys soak-N.keys`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/pieces.h"
#include "game/program.h"
#include "platform/graphics.h"
#include "platform/graphics_control.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/trace_reader.h"

namespace fs = std::filesystem;

namespace {

// Sanitized builds run several times slower; they play fewer scripts so each
// suite stays near two minutes.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

constexpr int SCRIPT_COUNT = SANITIZED ? 300 : 500;
constexpr int REPLAYED_COUNT = SANITIZED ? 12 : 24;

// Five levels, so the menu takes the digits 1 and 2 and the sixth is the
// closing level, the third of stage 2 (no card of its own). The presets keep
// column 4 open, where pieces enter, so pieces left to fall clear rows and
// levels get won; anchored (8) and lasting (9) bricks stand beside it. A
// preset full row and a full row of 9s go before play; a tall preset leaves
// little room; the elevator rises at every landing on level 4, where every
// other piece is defective; acceleration runs from 0 to 100.
const char SOAK_LEVELS[] = "# soak levels\n"
                           "velocidad 50\n"
                           "aceleracion 40\n"
                           "nivel 1\n"
                           "nombre FIRST\n"
                           "zaldor\n"
                           "lineas 2\n"
                           "altura 6\n"
                           "pantalla\n"
                           "..9.......\n"
                           ".989...8..\n"
                           "8.9..9.9.8\n"
                           "1234567890\n"
                           "1298.67898\n"
                           "1234.67.12\n"
                           "nivel 2\n"
                           "tetris\n"
                           "lineas 2\n"
                           "elevador 2\n"
                           "defectos 3\n"
                           "altura 4\n"
                           "pantalla\n"
                           "9999999999\n"
                           "9234.67899\n"
                           "1834.67819\n"
                           "1234.67891\n"
                           "nivel 3\n"
                           "zaldor\n"
                           "velocidad 100\n"
                           "aceleracion 100\n"
                           "lineas 1\n"
                           "elevador 0\n"
                           "defectos 0\n"
                           "altura 17\n"
                           "pantalla\n"
                           "1234.67890\n1234.67890\n1234.67890\n1234.67890\n1234.67890\n1234.67890\n"
                           "1234.67890\n1234.67890\n1234.67890\n1234.67890\n1234.67890\n1234.67890\n"
                           "1234.67890\n1234.67890\n1234.67890\n1234.67890\n1239.67890\n"
                           "nivel 4\n"
                           "nombre FOURTH\n"
                           "tetris\n"
                           "velocidad 0\n"
                           "aceleracion 0\n"
                           "lineas 2\n"
                           "elevador 1\n"
                           "defectos 1\n"
                           "altura 5\n"
                           "pantalla\n"
                           "1234.67890\n1234.67890\n1234.67890\n1234.67890\n1234.67890\n"
                           "nivel 5\n"
                           "zaldor\n"
                           "velocidad 20\n"
                           "aceleracion 10\n"
                           "lineas 1\n"
                           "altura 8\n"
                           "pantalla\n"
                           "9........9\n"
                           "1234.67890\n1234.67890\n1234.67890\n1234.67890\n"
                           "1.3...7.9.\n1234.67890\n8888.88888\n"
                           "fin\n";

constexpr int LAST_LEVEL = 6;
// Lines to clear by level; the closing level has none.
constexpr int LINES_TO_CLEAR[LAST_LEVEL + 1] = {0, 2, 2, 1, 2, 1, 0};

// The script generator's own numbers, the same on every machine.
struct ScriptRandom {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    int between(int a, int b)
    {
        return a + static_cast<int>(next() % static_cast<uint32_t>(b - a + 1));
    }
    template <typename T, size_t N> const T& one_of(const T (&v)[N])
    {
        return v[next() % N];
    }
};

// The play keys as the generator last defined them, in the order of the
// definition screen: left, right, rotate left, rotate right, down, mirror,
// sound, quit. Whether the definition reached the menu is the game's affair:
// a stale map still makes a pool of keys the game may answer.
struct KeyMap {
    std::string keys[8] = {"4", "6", "5", "9", "2", "8", "s", "q"};
};

const char* const EXTENDED_KEYS[] = {"up",  "down", "left", "right", "home", "end", "pgup", "pgdn",
                                     "ins", "del",  "f1",   "f5",    "f10",  "f11", "f12"};

std::string hex_byte(int b)
{
    char s[8];
    std::snprintf(s, sizeof s, "0x%02x", b);
    return s;
}

// A key for the definition screen: an ordinary character, an extended key,
// a control key or a byte above 127.
std::string definition_key(ScriptRandom& g)
{
    static const char ordinary[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-*/.,";
    static const char* const control[] = {"enter", "esc", "tab", "space", "backspace"};
    const int r = g.between(0, 99);
    if (r < 55) {
        return std::string(1, ordinary[g.next() % (sizeof ordinary - 1)]);
    }
    if (r < 80) {
        return g.one_of(EXTENDED_KEYS);
    }
    if (r < 90) {
        return hex_byte(g.between(128, 255));
    }
    return g.one_of(control);
}

std::string play_key(ScriptRandom& g, const KeyMap& map)
{
    // Mirror and down come often, so most pieces are mirrored and many land early.
    static const int weights[] = {0, 1, 2, 3, 4, 4, 5, 5, 5};
    return map.keys[g.one_of(weights)];
}

std::string menu_key(ScriptRandom& g)
{
    static const char* const menu[] = {"space", "space", "1", "2", "3", "0", "9", "K", "Q", "enter", "esc", "a"};
    return g.one_of(menu);
}

struct Script {
    std::string text;
    int64_t duration;
};

// A script of some minutes of game time: play keys, bursts typed ahead,
// menu keys, key definitions, raw and extended bytes, sound toggles, quits
// and long idle spells in which the well fills up.
Script make_script(uint32_t seed)
{
    ScriptRandom g{seed * 2654435761ULL + 1};
    KeyMap map;
    Script script;
    script.text = "seed " + std::to_string(g.between(0, 65535)) + "\n";
    script.duration = int64_t{g.between(4, 16)} * 60000;
    int64_t t = 0;
    auto add_line = [&](const std::vector<std::string>& keys) {
        script.text += std::to_string(t);
        for (const std::string& k : keys) {
            script.text += " " + k;
        }
        script.text += "\n";
    };
    while (t < script.duration) {
        const int r = g.between(0, 99);
        if (r < 35) {
            t += g.between(1, 300);
            add_line({play_key(g, map)});
        } else if (r < 45) {
            // Typed ahead: several keys at one stamp, read one per pass or
            // waiting through a pause, a stage card or the game over screen.
            t += g.between(1, 2500);
            std::vector<std::string> keys;
            for (int n = g.between(2, 9); n > 0; n--) {
                keys.push_back(g.between(0, 3) == 0 ? menu_key(g) : play_key(g, map));
            }
            add_line(keys);
        } else if (r < 55) {
            t += g.between(1, 1500);
            add_line({menu_key(g)});
        } else if (r < 58) {
            t += g.between(1, 1500);
            add_line({"k"});
            // The definition order; each key typed ahead or after a while.
            for (std::string& k : map.keys) {
                k = definition_key(g);
                t += g.between(0, 1) == 0 ? 0 : g.between(1, 1500);
                add_line({k});
            }
        } else if (r < 63) {
            t += g.between(1, 800);
            if (g.between(0, 2) == 0) {
                add_line({"0x00", g.between(0, 1) == 0 ? hex_byte(g.between(0, 255)) : definition_key(g)});
            } else {
                std::vector<std::string> high_bytes;
                for (int n = g.between(1, 3); n > 0; n--) {
                    high_bytes.push_back(hex_byte(g.between(128, 255)));
                }
                add_line(high_bytes);
            }
        } else if (r < 66) {
            t += g.between(1, 2000);
            add_line({map.keys[6]});
        } else if (r < 67) {
            t += g.between(1, 2000);
            add_line({g.between(0, 3) == 0 ? std::string("q") : map.keys[7]});
        } else if (r < 72) {
            // Hands off: the pieces fall by themselves and the well fills.
            t += g.between(20000, 150000);
            add_line({"space"});
        } else if (r < 84) {
            // A run of mirrors and turns, so every piece gets mirrored.
            for (int n = g.between(5, 30); n > 0; n--) {
                t += g.between(1, 40);
                add_line({g.between(0, 2) == 0 ? map.keys[g.between(2, 3)] : map.keys[5]});
            }
        } else {
            // Answering the screens between games.
            t += g.between(200, 4000);
            add_line({"space"});
            t += g.between(1, 3000);
            add_line({g.between(0, 1) == 0 ? "space" : menu_key(g)});
        }
    }
    return script;
}

// Awards of one clearing by its row count, and of the empty rows at a level's end.
uint32_t clear_award(long long rows)
{
    return rows == 1 ? 100 : rows == 2 ? 250 : rows == 4 ? 5000 : rows == 5 ? 25000 : 500;
}

uint32_t level_end_extra(long long empty_rows)
{
    return empty_rows == 18 ? 500 : empty_rows == 19 ? 2000 : empty_rows == 20 ? 10000 : 0;
}

// What the soak saw, to show that the scripts reach what they are meant to.
struct Coverage {
    long games = 0;
    long filled = 0;
    long quit = 0;
    long pieces = 0;
    long mirrored = 0;
    long clears = 0;
    long clears_of_four_or_more = 0;
    long levels_won = 0;
    long key_definitions = 0;
    long runs_quit = 0;
    long highest_level = 0;
};

// The state a correct game keeps, checked after every event. Returns the
// first fault found, or an empty text.
std::string first_fault(const std::string& trace, Coverage& c)
{
    long long previous_t = 0;
    bool in_game = false;
    bool in_level = false; // between a level event and the end of that level
    long long current_level = 0;
    long long score = 0;
    long long lines = 0;
    long long linestogo = 0;
    long long bonus = 1;
    long long maxscore = 0;
    long long maxlines = 0;
    long long final_score = -1;
    long long final_lines = -1;
    bool quit_seen = false;
    int event_number = 0;
    TraceEvent e;
    for (const std::string& l : lines_of(trace)) {
        event_number++;
        auto fault = [&](const std::string& what) {
            return "event " + std::to_string(event_number) + ": " + what + "\n  " + l;
        };
        // The shared reader refuses any line that is not a flat object.
        if (!parse_trace_line(l, e) || !e.has("t") || !e.has("ev")) {
            return fault("not a trace line");
        }
        if (quit_seen) {
            return fault("an event after quit");
        }
        const long long t = e.t();
        if (t < previous_t) {
            return fault("time went back");
        }
        previous_t = t;
        const std::string kind = e.kind();

        if (kind == "level" || kind == "piece") {
            const std::string well = e.text("well");
            if (well.size() != 200) {
                return fault("the well is not 200 cells");
            }
            for (char cell : well) {
                if (cell != '.' && (cell < '0' || cell > '9')) {
                    return fault("a well cell that is neither empty nor 0 to 9");
                }
            }
            const long long speed = e.number("speed");
            if (speed < 0 || speed > 600) {
                return fault("speed outside 0 to 600");
            }
            const long long b = e.number("bonus");
            if (b < 1 || b > 255) {
                return fault("bonus outside 1 to 255");
            }
            if (e.number("score") < score) {
                return fault("the score went down");
            }
            const long long n = e.number("level");
            if (n < 1 || n > LAST_LEVEL) {
                return fault("no such level");
            }
            if (e.number("linestogo") > LINES_TO_CLEAR[n]) {
                return fault("more lines to go than the level has");
            }
        }

        if (kind == "menu") {
            const long long code = e.number("code");
            if (code != 0 && code != 1 && code != -1 && (code < 49 || code > 50)) {
                return fault("a menu code the menu cannot give here");
            }
            if (in_game) {
                return fault("the menu returned in the middle of a game");
            }
            if (code == 0 || code >= 49) {
                in_game = true;
                current_level = code == 0 ? 1 : (code - 49) * 3 + 1;
                score = 0;
                lines = 0;
                bonus = 1;
                final_score = -1;
                c.games++;
            }
        } else if (kind == "keys") {
            c.key_definitions++;
        } else if (kind == "level") {
            if (!in_game || in_level) {
                return fault("a level outside a game");
            }
            if (e.number("level") != current_level) {
                return fault("not the level that comes next");
            }
            if (e.number("score") != score) {
                return fault("the score changed between levels");
            }
            // Bonus goes back to 1 at a stage card, otherwise it is carried.
            const long long b = e.number("bonus");
            if ((current_level - 1) % 3 == 0 ? b != 1 : b != bonus) {
                return fault("the bonus was not carried or reset as it should");
            }
            if (e.number("linestogo") != LINES_TO_CLEAR[current_level]) {
                return fault("the level did not start with its lines");
            }
            in_level = true;
            bonus = b;
            linestogo = e.number("linestogo");
            c.highest_level = std::max<long>(c.highest_level, static_cast<long>(current_level));
        } else if (kind == "piece") {
            if (!in_level || e.number("level") != current_level) {
                return fault("a piece outside its level");
            }
            const long long m = e.number("piece");
            const long long r = e.number("orient");
            const bool four_brick_set = current_level == 2 || current_level == 4;
            if (m < 0 || m >= PIECE_COUNT || (four_brick_set ? m > 6 : m < 7) || r < 0 || r >= npos[m]) {
                return fault("a piece or orientation of the wrong set");
            }
            c.pieces++;
            c.mirrored += m >= 18;
            const std::string well = e.text("well");
            long long stack_height = 0;
            for (int i = 0; i < 200; i++) {
                if (well[static_cast<size_t>(i)] != '.') {
                    stack_height = 20 - i / 10;
                    break;
                }
            }
            if (e.number("height") != stack_height) {
                return fault("height does not agree with the well");
            }
            const long long rows = e.number("rows");
            if (rows < 0 || rows > 20) {
                return fault("rows outside 0 to 20");
            }
            const long long expected = score + (rows > 0 ? clear_award(rows) * bonus : 0);
            if (e.number("score") != expected) {
                return fault("the score is not the award times the bonus (expected " + std::to_string(expected) + ")");
            }
            if (e.number("lines") != lines + rows) {
                return fault("lines did not grow by the rows cleared");
            }
            const long long left_to_clear = linestogo > rows ? linestogo - rows : 0;
            if (e.number("linestogo") != left_to_clear) {
                return fault("linestogo did not fall by the rows cleared");
            }
            long long b = bonus;
            if ((rows == 4 || rows == 5) && b < 255) {
                b++;
            }
            if (e.number("bonus") != b) {
                return fault("the bonus did not follow the clear");
            }
            c.clears += rows > 0;
            c.clears_of_four_or_more += rows >= 4;
            score = e.number("score");
            lines = e.number("lines");
            linestogo = left_to_clear;
            bonus = b;
        } else if (kind == "levelend") {
            if (!in_level || e.number("level") != current_level || (linestogo != 0) || current_level == LAST_LEVEL) {
                return fault("a level ended that could not");
            }
            const long long empty_rows = e.number("empty");
            if (empty_rows < 0 || empty_rows > 20) {
                return fault("empty rows outside 0 to 20");
            }
            long long expected = score + 25 * bonus * empty_rows + level_end_extra(empty_rows);
            if (current_level + 1 == LAST_LEVEL) {
                expected += 1000000;
            }
            if (e.number("score") != expected) {
                return fault("the end-of-level award is wrong (expected " + std::to_string(expected) + ")");
            }
            score = expected;
            current_level++;
            in_level = false;
            c.levels_won++;
        } else if (kind == "over") {
            if (!in_level || e.number("level") != current_level) {
                return fault("a game ended outside its level");
            }
            if (e.number("score") != score || e.number("lines") != lines) {
                return fault("the game over counters differ from the last piece's");
            }
            const std::string why = e.text("why");
            if (why != "full" && why != "quit") {
                return fault("no such reason");
            }
            c.filled += why == "full";
            c.quit += why == "quit";
            final_score = score;
            final_lines = lines;
            in_level = false;
            in_game = false;
        } else if (kind == "records") {
            if (final_score < 0) {
                return fault("records without a game over");
            }
            const long long best_score = e.number("maxscore");
            const long long best_lines = e.number("maxlines");
            if (best_score < final_score || best_lines < final_lines) {
                return fault("a record below the game just ended");
            }
            if (best_score != std::max(maxscore, final_score) || best_lines != std::max(maxlines, final_lines)) {
                return fault("the records are not the best of the run");
            }
            maxscore = best_score;
            maxlines = best_lines;
            final_score = -1;
        } else if (kind == "quit") {
            if (in_game) {
                return fault("quit in the middle of a game");
            }
            quit_seen = true;
            c.runs_quit++;
        } else {
            return fault("unknown event");
        }
    }
    return "";
}

// A data folder with the shipped tile file and the soak's levels, current
// while the runs look for their data there.
class Soak : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_file(data / "levels.dat", SOAK_LEVELS);
    }

    // The seeds to play: all of them, or the one asked for (whose script is
    // then kept in the folder the tests were started from).
    std::vector<uint32_t> seeds_to_play(int count)
    {
        std::vector<uint32_t> seeds;
        const char* asked = std::getenv("ZALDOR_SOAK_SEED");
        if (asked != nullptr && *asked != '\0') {
            const uint32_t n = static_cast<uint32_t>(std::strtoul(asked, nullptr, 10));
            write_file((started_in / ("soak-" + std::to_string(n) + ".keys")).string(), make_script(n).text);
            seeds.push_back(n);
            return seeds;
        }
        for (int i = 0; i < count; i++) {
            seeds.push_back(static_cast<uint32_t>(i));
        }
        return seeds;
    }

    // Declared first: taken before the data folder becomes the current folder.
    const fs::path started_in = fs::current_path();
    DataFolder data;
};

TEST_F(Soak, RandomGamesKeepTheirState)
{
    ASSERT_EQ(run_in_process({"--check"}, program_main).status, 0) << "the soak's level file has errors";
    Coverage c;
    for (uint32_t seed : seeds_to_play(SCRIPT_COUNT)) {
        const Script script = make_script(seed);
        write_file(data / "k", script.text);
        const RunResult r = run_in_process(
            {"--headless", "--keys", data / "k", "--until", std::to_string(script.duration), "--trace", data / "t"},
            program_main);
        ASSERT_EQ(r.status, 0) << "seed " << seed << "\n" << r.err;
        ASSERT_EQ(r.err, "") << "seed " << seed;
        const std::string fault = first_fault(read_file(data / "t"), c);
        ASSERT_EQ(fault, "") << "seed " << seed;
    }
    std::printf("soak: %ld games (%ld filled, %ld quit), %ld runs quit at the menu, %ld pieces (%ld mirrored), "
                "%ld clears (%ld of 4 or more), %ld levels won, highest level %ld, %ld key definitions\n",
                c.games, c.filled, c.quit, c.runs_quit, c.pieces, c.mirrored, c.clears, c.clears_of_four_or_more,
                c.levels_won, c.highest_level, c.key_definitions);
    if (std::getenv("ZALDOR_SOAK_SEED") == nullptr) {
        // The scripts reach what they are for; a generator that drifted
        // into playing nothing would pass every check above.
        EXPECT_GE(c.games, 100);
        EXPECT_GT(c.filled, 0);
        EXPECT_GT(c.quit, 0);
        EXPECT_GT(c.runs_quit, 0);
        EXPECT_GT(c.mirrored, 0);
        EXPECT_GT(c.clears_of_four_or_more, 0);
        EXPECT_GT(c.key_definitions, 0);
        EXPECT_EQ(c.highest_level, LAST_LEVEL);
    }
}

// The recording of a run, replayed headless, gives the same trace, the same
// pictures and the same sound, and records itself the same again; and so,
// but for the pictures, does its replay drawing nothing.
TEST_F(Soak, RecordingsReplayTheGame)
{
    const int stride = SCRIPT_COUNT / REPLAYED_COUNT;
    const std::vector<uint32_t> seeds = seeds_to_play(SCRIPT_COUNT);
    for (size_t i = 0; i < seeds.size(); i += seeds.size() == 1 ? 1 : static_cast<size_t>(stride)) {
        const uint32_t seed = seeds[i];
        const Script script = make_script(seed);
        write_file(data / "k", script.text);
        ScriptRandom shot_times{seed + 99u};
        const std::string until = std::to_string(script.duration);
        std::vector<std::string> shots;
        for (int n = 0; n < 3; n++) {
            shots.push_back(std::to_string(shot_times.between(0, static_cast<int>(script.duration) - 1)));
        }
        // The outputs of one run, each file name ending in the run's suffix.
        auto output_args = [&](const std::string& suffix) {
            std::vector<std::string> a = {"--headless",
                                          "--until",
                                          until,
                                          "--trace",
                                          data / ("t" + suffix),
                                          "--wav",
                                          data / ("w" + suffix),
                                          "--record",
                                          data / ("r" + suffix),
                                          "--shot",
                                          "end:" + data / ("end" + suffix)};
            for (size_t s = 0; s < shots.size(); s++) {
                a.push_back("--shot");
                a.push_back(shots[s] + ":" + data / ("s" + std::to_string(s) + suffix));
            }
            return a;
        };
        std::vector<std::string> first = output_args("1");
        first.insert(first.end(), {"--keys", data / "k"});
        const RunResult r1 = run_in_process(first, program_main);
        ASSERT_EQ(r1.status, 0) << "seed " << seed << "\n" << r1.err;
        std::vector<std::string> replay = output_args("2");
        replay.insert(replay.end(), {"--keys", data / "r1"});
        const RunResult r2 = run_in_process(replay, program_main);
        ASSERT_EQ(r2.status, 0) << "seed " << seed << "\n" << r2.err;

        const std::string trace = read_file(data / "t1");
        EXPECT_FALSE(trace.empty()) << "seed " << seed;
        EXPECT_TRUE(trace == read_file(data / "t2")) << "seed " << seed << ": the traces differ";
        EXPECT_TRUE(read_file(data / "w1") == read_file(data / "w2")) << "seed " << seed << ": the sound differs";
        EXPECT_TRUE(read_file(data / "r1") == read_file(data / "r2"))
            << "seed " << seed << ": the replay recorded other keys";
        for (const std::string shot : {"end", "s0", "s1", "s2"}) {
            const std::string a = read_file(data / (shot + "1"));
            EXPECT_FALSE(a.empty()) << "seed " << seed << " " << shot;
            EXPECT_TRUE(a == read_file(data / (shot + "2"))) << "seed " << seed << ": shot " << shot << " differs";
        }

        // The board's replay, drawing nothing, plays the same game.
        draw_pixels(false);
        const RunResult r3 = run_in_process({"--headless", "--until", until, "--trace", data / "t3", "--wav",
                                             data / "w3", "--record", data / "r3", "--keys", data / "r1"},
                                            program_main);
        draw_pixels(true);
        ASSERT_EQ(r3.status, 0) << "seed " << seed << "\n" << r3.err;
        const uint8_t* shown = shown_page();
        EXPECT_TRUE(std::all_of(shown, shown + SCREEN_PIXELS, [](uint8_t c) { return c == 0; }))
            << "seed " << seed << ": a replay drawing nothing drew";
        EXPECT_TRUE(trace == read_file(data / "t3")) << "seed " << seed << ": drawing nothing, the traces differ";
        EXPECT_TRUE(read_file(data / "w1") == read_file(data / "w3"))
            << "seed " << seed << ": drawing nothing, the sound differs";
        EXPECT_TRUE(read_file(data / "r1") == read_file(data / "r3"))
            << "seed " << seed << ": drawing nothing, the replay recorded other keys";
    }
}

} // namespace
