// Whole levels played headless from key scripts, checked through the trace and the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/graphics_setup.h"
#include "game/level_play.h"
#include "game/pieces.h"
#include "game/program.h"
#include "game/state.h"
#include "levels/level_table.h"
#include "platform/graphics.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/trace_reader.h"

namespace {

// The well as the trace writes it, from text rows whose last one is row 19.
std::string well_text(const std::vector<std::string>& rows)
{
    std::string s(200 - 10 * rows.size(), '.');
    for (const std::string& row : rows) {
        s += row;
    }
    return s;
}

// The game's generator, replayed to pick seeds whose draws give a case the pieces it needs.
struct GameRandom {
    uint32_t state;
    int32_t next()
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int32_t>((state >> 16) & 0x7FFF);
    }
};

int piece_of(int32_t value, bool four_bricks)
{
    return four_bricks ? value * 7 / 32768 : value * 11 / 32768 + 7;
}

uint16_t seed_where(const std::function<bool(GameRandom&)>& wanted)
{
    for (uint32_t s = 0; s < 65536; ++s) {
        GameRandom g{s};
        if (wanted(g)) {
            return static_cast<uint16_t>(s);
        }
    }
    ADD_FAILURE() << "no seed gives the draws the case needs";
    return 0;
}

// The first draw of a level is the first piece.
uint16_t seed_for_first_piece(int piece, bool four_bricks)
{
    return seed_where([&](GameRandom& g) { return piece_of(g.next(), four_bricks) == piece; });
}

// Runs the whole program headless in this process, in a data folder holding
// the given level file, on a key script; gives back the trace. The pages are
// left as the run ended them, to look at.
std::vector<TraceEvent> run_levels(const std::string& levels, const std::string& script, uint16_t seed, long until)
{
    DataFolder folder;
    write_file(folder / "levels.dat", levels);
    write_file(folder / "keys.txt", script);
    run_in_process({"--headless", "--keys", "keys.txt", "--trace", "trace.jsonl", "--seed", std::to_string(seed),
                    "--until", std::to_string(until)},
                   program_main);
    return read_trace(folder / "trace.jsonl");
}

// The menu starts stage 1 at 1 ms and the stage card goes at 2 ms, so level 1
// starts its first piece at 502 ms.
std::vector<TraceEvent> play(const std::string& levels, const std::string& keys, uint16_t seed, long until = 60000)
{
    return run_levels(levels, "1 space\n2 enter\n" + keys, seed, until);
}

// Four-brick levels at the slowest speed that never speeds up, so every
// time in the trace is the sum of the waits.
std::string level_file(const std::string& extra, const std::vector<std::string>& preset = {})
{
    std::string s = "tetris\nvelocidad 0\naceleracion 0\n" + extra + "nivel 1\nnombre UNO\n";
    if (!preset.empty()) {
        s += "altura " + std::to_string(preset.size()) + "\npantalla\n";
        for (const std::string& row : preset) {
            s += row + "\n";
        }
    }
    return s;
}

std::string repeat_key(const std::string& key, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += " " + key;
    }
    return s;
}

TEST(Play, DownAgainstThePileLandsAtOnce)
{
    const std::vector<std::string> pile(5, "1111111.11");
    const uint16_t seed = seed_for_first_piece(0, true);
    struct Case {
        int downs;
        long t;
    };
    // The square needs 13 rows to reach the pile: the 14th down lands it at
    // once (pass 14), else the counter lands it at pass 601; the sweep adds 40.
    for (const Case c : {Case{13, 502 + 601 + 40}, Case{14, 502 + 14 + 40}}) {
        SCOPED_TRACE(c.downs);
        const auto events = play(level_file("lineas 3\n", pile), "503" + repeat_key("2", c.downs) + "\n", seed, 2000);
        const auto pieces = events_of_kind(events, "piece");
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces[0].number("piece"), 0);
        EXPECT_EQ(pieces[0].number("row"), 13);
        EXPECT_EQ(pieces[0].t(), c.t);
    }
}

TEST(Play, DownInThePassOfTheFallDropsOnlyOneRow)
{
    const uint16_t seed = seed_for_first_piece(0, true);
    struct Case {
        const char* keys;
        long t;
    };
    // With no key the square takes 19 counts of 601 passes to land on the floor.
    // A down in the pass where the counter runs out takes the place of the fall;
    // one in an earlier pass saves a whole count.
    const Case cases[] = {
        {"", 502 + 601 * 19 + 40},
        {"1103 2\n", 502 + 601 * 19 + 40},
        {"802 2\n", 502 + 601 * 18 + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto events = play(level_file("lineas 3\n"), c.keys, seed, 13000);
        const auto pieces = events_of_kind(events, "piece");
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces[0].number("row"), 18);
        EXPECT_EQ(pieces[0].t(), c.t);
    }
}

TEST(Play, TurnRefusedAgainstTheWall)
{
    const uint16_t seed = seed_for_first_piece(1, true);
    struct Case {
        const char* keys;
        long col, orient, row;
    };
    // The lying straight four reaches one column left of its origin.
    const Case cases[] = {
        {"4 4 4 4 5", 0, 0, 16},
        {"4 4 4 5", 1, 1, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto events =
            play(level_file("lineas 3\n"), std::string("503 ") + c.keys + repeat_key("2", 19) + "\n", seed, 3000);
        const auto pieces = events_of_kind(events, "piece");
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces[0].number("piece"), 1);
        EXPECT_EQ(pieces[0].number("col"), c.col);
        EXPECT_EQ(pieces[0].number("orient"), c.orient);
        EXPECT_EQ(pieces[0].number("row"), c.row);
    }
}

TEST(Play, MirrorOfPieceNineInItsSecondOrientation)
{
    const uint16_t seed = seed_for_first_piece(9, false);
    struct Case {
        const char* keys;
        long piece, orient;
        std::vector<std::string> bottom;
    };
    // Mirrored, the bricks come one column right of the exact mirror image;
    // mirroring again gives the piece back where it was.
    const Case cases[] = {
        {"5", 9, 1, {"....22....", "...222...."}},
        {"5 8", 18, 3, {"....22....", "....222..."}},
        {"5 8 8", 9, 1, {"....22....", "...222...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto events = play("zaldor\nvelocidad 0\naceleracion 0\nlineas 3\nnivel 1\n",
                                 std::string("503 ") + c.keys + repeat_key("2", 18) + "\n", seed, 3000);
        const auto pieces = events_of_kind(events, "piece");
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces[0].number("piece"), c.piece);
        EXPECT_EQ(pieces[0].number("orient"), c.orient);
        EXPECT_EQ(pieces[0].number("row"), 17);
        EXPECT_EQ(pieces[0].text("well"), well_text(c.bottom));
    }
}

TEST(Play, NoRoomToFallLandsOnRowZeroAndTheNextPieceEndsTheGame)
{
    const std::vector<std::string> column(18, "....1.....");
    const uint16_t seed = seed_for_first_piece(0, true);
    std::vector<std::string> full(20, "....1.....");
    full[0] = full[1] = "....11....";
    struct Case {
        const char* keys;
        long t;
    };
    const Case cases[] = {{"", 502 + 601 + 40}, {"503 2\n", 502 + 1 + 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto events = play(level_file("lineas 3\n", column), c.keys, seed, 3000);
        const auto pieces = events_of_kind(events, "piece");
        const auto over = events_of_kind(events, "over");
        ASSERT_EQ(pieces.size(), 1u);
        ASSERT_EQ(over.size(), 1u);
        EXPECT_EQ(pieces[0].number("row"), 0);
        EXPECT_EQ(pieces[0].t(), c.t);
        EXPECT_EQ(pieces[0].text("well"), well_text(full));
        EXPECT_EQ(over[0].text("why"), "full");
        EXPECT_EQ(over[0].t(), c.t);
    }
}

TEST(Play, QuitInTheMiddleOfALevel)
{
    const auto events = play(level_file("lineas 3\n"), "700 q\n", 11, 3000);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[1].kind(), "level");
    const TraceEvent& over = events[2];
    EXPECT_EQ(over.kind(), "over");
    EXPECT_EQ(over.t(), 700);
    EXPECT_EQ(over.text("why"), "quit");
    EXPECT_TRUE(events_of_kind(events, "levelend").empty());
}

TEST(Play, FourRowsEndTheLevelWithAllTheirAwards)
{
    const std::vector<std::string> gap(4, ".111111111");
    const uint16_t seed = seed_for_first_piece(1, true);
    struct Case {
        const char* name;
        const char* sound_key;
        const char* next_level;
        long piece_t; // landing at pass 21 (22 with the sound key), then sweep and noise
        long end_t;   // 20 rows of 10 ms, three flashes of 1000 ms, 3000 ms, 7000 ms on the closing level
        long score;
    };
    const Case cases[] = {
        {"sound on, closing level next", "", "", 523 + 40 + 300, 863 + 200 + 3000 + 3000 + 7000, 1016000},
        {"sound off, closing level next", "s ", "", 524, 524 + 200 + 3000 + 3000 + 7000, 1016000},
        {"sound on, another level next", "", "nivel 2\n", 863, 863 + 200 + 3000 + 3000, 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto events =
            play(level_file("lineas 3\n", gap) + c.next_level,
                 std::string("503 ") + c.sound_key + "4 4 4 4" + repeat_key("2", 17) + "\n", seed, c.end_t + 1);
        const auto pieces = events_of_kind(events, "piece");
        const auto ends = events_of_kind(events, "levelend");
        const auto levels = events_of_kind(events, "level");
        ASSERT_EQ(pieces.size(), 1u);
        ASSERT_EQ(ends.size(), 1u);
        ASSERT_EQ(levels.size(), 2u);

        const TraceEvent& piece = pieces[0];
        EXPECT_EQ(piece.t(), c.piece_t);
        EXPECT_EQ(piece.number("rows"), 4);
        EXPECT_EQ(piece.number("score"), 5000);
        EXPECT_EQ(piece.number("lines"), 4);
        EXPECT_EQ(piece.number("linestogo"), 0);
        EXPECT_EQ(piece.number("bonus"), 2);
        EXPECT_EQ(piece.number("height"), 0);
        EXPECT_EQ(piece.text("well"), std::string(200, '.'));

        // 20 empty rows at 25 x 2 each, then the 10000 of a clean well.
        EXPECT_EQ(ends[0].t(), c.end_t);
        EXPECT_EQ(ends[0].number("level"), 1);
        EXPECT_EQ(ends[0].number("empty"), 20);
        EXPECT_EQ(ends[0].number("score"), c.score);

        EXPECT_EQ(levels[1].t(), c.end_t);
        EXPECT_EQ(levels[1].number("level"), 2);
        EXPECT_EQ(levels[1].number("score"), c.score);
        EXPECT_EQ(levels[1].number("bonus"), 2);
    }
}

TEST(Play, FullRowOfThePresetGoesWithoutPoints)
{
    const auto events =
        play(level_file("lineas 3\n", {"2.2.......", "1111111111", "3.........", "4444444444"}), "", 3, 1000);
    const auto levels = events_of_kind(events, "level");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].t(), 502);
    EXPECT_EQ(levels[0].number("score"), 0);
    EXPECT_EQ(levels[0].number("linestogo"), 3);
    EXPECT_EQ(levels[0].text("well"), well_text({"2.2.......", "3........."}));
}

TEST(Play, AnchoredAndLastingBricksWhenRowsClear)
{
    // The straight four fills column 0 and completes row 19 only: the 8 holds
    // its column above the hole it leaves, the 9 of the full row keeps its
    // column and the loose 9 settles onto it.
    const uint16_t seed = seed_for_first_piece(1, true);
    const auto events = play(level_file("lineas 3\n", {".8........", ".3.......9", ".4........", ".111111119"}),
                             "503 4 4 4 4" + repeat_key("2", 17) + "\n", seed, 3000);
    const auto pieces = events_of_kind(events, "piece");
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces[0].t(), 523 + 40 + 75);
    EXPECT_EQ(pieces[0].number("rows"), 1);
    EXPECT_EQ(pieces[0].number("score"), 100);
    EXPECT_EQ(pieces[0].text("well"), well_text({".8........", "4.........", "43.......9", "44.......9"}));
}

TEST(Play, SixRowsAtOnceCountAsATriple)
{
    // The straight five stands in the gap of five rows; the elevator, due at
    // every landing, pushes in a full row before the clearing.
    const uint16_t seed = seed_where([](GameRandom& g) {
        if (piece_of(g.next(), false) != 8) {
            return false;
        }
        g.next();
        g.next();
        for (int c = 0; c < 10; ++c) {
            if (g.next() * 3 / 32768 == 0) {
                return false;
            }
            g.next();
        }
        return true;
    });
    const auto events = play("zaldor\nvelocidad 0\naceleracion 0\nlineas 10\nelevador 1\nnivel 1\naltura 5\npantalla\n"
                             ".111111111\n.111111111\n.111111111\n.111111111\n.111111111\n",
                             "503 5 4 4 4 4" + repeat_key("2", 16) + "\n", seed, 3000);
    const auto pieces = events_of_kind(events, "piece");
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces[0].number("piece"), 8);
    EXPECT_EQ(pieces[0].number("rows"), 6);
    EXPECT_EQ(pieces[0].t(), 523 + 40 + 6 * 75);
    EXPECT_EQ(pieces[0].number("score"), 500);
    EXPECT_EQ(pieces[0].number("lines"), 6);
    EXPECT_EQ(pieces[0].number("linestogo"), 4);
    EXPECT_EQ(pieces[0].number("bonus"), 1);
    EXPECT_EQ(pieces[0].text("well"), std::string(200, '.'));
}

// The well a landed piece leaves, from the well before it and the catalogue.
std::string with_piece(std::string well, const TraceEvent& e)
{
    const int m = static_cast<int>(e.number("piece"));
    const int r = static_cast<int>(e.number("orient"));
    for (int i = 0; i < nladrillos[m]; ++i) {
        const int x = static_cast<int>(e.number("col")) + coord[m][r * nladrillos[m] * 2 + 2 * i];
        const int y = static_cast<int>(e.number("row")) + coord[m][r * nladrillos[m] * 2 + 2 * i + 1];
        well[static_cast<size_t>(y * 10 + x)] = static_cast<char>('0' + pcolor[m]);
    }
    return well;
}

TEST(Play, ElevatorRisesAfterItsPiecesAndAClearRestartsIt)
{
    // The square fills the gap of row 19; the elevator, due every second
    // landing, then rises at the third and the fifth.
    const uint16_t seed = seed_for_first_piece(0, true);
    const auto events =
        play(level_file("lineas 9\nelevador 2\n", {"11111111.."}),
             "503 6 6 6 6" + repeat_key("2", 19) + "\n" + "600" + repeat_key("2", 120) + "\n", seed, 4000);
    const auto levels = events_of_kind(events, "level");
    const auto pieces = events_of_kind(events, "piece");
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_GE(pieces.size(), 5u);
    EXPECT_EQ(pieces[0].number("rows"), 1);

    std::string before = levels[0].text("well");
    const bool rises[] = {false, false, true, false, true};
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const TraceEvent& e = pieces[k];
        std::string expected = with_piece(before, e);
        const std::string w = e.text("well");
        if (k == 0) {
            expected = well_text({"........11"});
        } else if (rises[k]) {
            EXPECT_EQ(w.substr(0, 190), expected.substr(10, 190));
            for (size_t i = 190; i < 200; ++i) {
                EXPECT_TRUE(w[i] == '.' || (w[i] >= '1' && w[i] <= '5')) << w.substr(190);
            }
            expected = w;
        }
        EXPECT_EQ(e.number("rows"), k == 0 ? 1 : 0);
        EXPECT_EQ(w, expected);
        before = w;
    }
}

TEST(Play, DefectChanceIsDrawnEvenWithDefectsOff)
{
    // Pieces pile up in the middle, so nothing clears and nothing else draws:
    // the pieces are every other value after the first, the values between
    // being the defect chance of each new piece.
    const uint16_t seed = 2024;
    const auto events = play(level_file("lineas 3\n"), "503" + repeat_key("2", 150) + "\n", seed, 5000);
    const auto pieces = events_of_kind(events, "piece");
    ASSERT_GE(pieces.size(), 4u);
    GameRandom g{seed};
    int next = piece_of(g.next(), true);
    for (const TraceEvent& e : pieces) {
        EXPECT_EQ(e.number("piece"), next);
        g.next();
        next = piece_of(g.next(), true);
    }
    const auto over = events_of_kind(events, "over");
    ASSERT_FALSE(over.empty());
    EXPECT_EQ(over[0].text("why"), "full");
}

TEST(Play, DefectivePieceHeedsOnlySoundAndQuit)
{
    // Every chance comes up: the second piece is defective and its down keys
    // are read and dropped, while the quit key still ends the game.
    const auto events = play(level_file("lineas 3\ndefectos 1\n"), "503" + repeat_key("2", 60) + "\n3000 q\n", 8, 6000);
    const auto pieces = events_of_kind(events, "piece");
    const auto over = events_of_kind(events, "over");
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_LT(pieces[0].t(), 600);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].t(), 3000);
    EXPECT_EQ(over[0].text("why"), "quit");
}

// Played in process instead of the program's flow, to start a level with the
// multiplier already at its top.
int play_with_top_bonus()
{
    reset_game_state();
    e = 12;
    sonido = 1;
    if (opengraph() != 0) {
        return 2;
    }
    empty_preset_screens();
    set_default_settings();
    scrrec& r = scr[2];
    r.lineas = 3;
    r.velocidad = 0;
    r.aceleracion = 0;
    r.juego = 255;
    r.altura = 4;
    for (int y = 16; y < 20; ++y) {
        for (int x = 1; x < 10; ++x) {
            r.pantalla[y][x] = 1;
        }
    }
    lastlevel = 10;
    level = 2;
    bonus = 255;
    datosdenivel();
    return game() == 0 ? 0 : 3;
}

TEST(Play, BonusStaysAt255)
{
    TempFolder folder;
    write_file(folder / "keys.txt", "1 4 4 4 4" + repeat_key("2", 17) + "\n");
    const std::string seed = std::to_string(seed_for_first_piece(1, true));
    const RunResult run = run_in_process({"--headless", "--keys", folder / "keys.txt", "--seed", seed, "--trace",
                                          folder / "trace.jsonl", "--until", "20000"},
                                         play_with_top_bonus);
    EXPECT_EQ(run.status, 0);

    const auto events = read_trace(folder / "trace.jsonl");
    const auto pieces = events_of_kind(events, "piece");
    const auto ends = events_of_kind(events, "levelend");
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(pieces[0].number("rows"), 4);
    EXPECT_EQ(pieces[0].number("bonus"), 255);
    EXPECT_EQ(pieces[0].number("score"), 5000 * 255);
    EXPECT_EQ(ends[0].number("score"), 5000 * 255 + 20 * 25 * 255 + 10000);
}

// The colours of the shown page inside a box, both corners included.
std::vector<int> colours_shown(int x0, int y0, int x1, int y1)
{
    std::vector<int> seen;
    const uint8_t* p = page_pixels(visual_page());
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const int c = p[y * SCREEN_WIDTH + x];
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
                seen.push_back(c);
            }
        }
    }
    std::sort(seen.begin(), seen.end());
    return seen;
}

// The leftmost column of the shown page holding the colour between two rows, or -1.
int first_column_of(int colour, int y0, int y1)
{
    const uint8_t* p = page_pixels(visual_page());
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (p[y * SCREEN_WIDTH + x] == colour) {
                return x;
            }
        }
    }
    return -1;
}

TEST(Play, AwardTextsInTheirColours)
{
    struct Case {
        const char* name;
        long until;
        int colour;
    };
    // After the four-row clear of the first piece (its event at 863), the
    // award shows until the end count clears it at 1063; then the clean
    // well's award flashes in light grey, 500 ms on and 500 ms off.
    const Case cases[] = {
        {"four rows", 900, 14},
        {"clean well, shown", 1300, 7},
        {"clean well, cleared", 1800, 0},
    };
    const uint16_t seed = seed_for_first_piece(1, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_levels(level_file("lineas 3\n", std::vector<std::string>(4, ".111111111")),
                   "1 space\n2 enter\n503 4 4 4 4" + repeat_key("2", 17) + "\n", seed, c.until);
        const std::vector<int> expected = c.colour == 0 ? std::vector<int>{0} : std::vector<int>{0, c.colour};
        EXPECT_EQ(colours_shown(350, 300, 639, 339), expected);
    }
}

TEST(Play, StageCard)
{
    // Three levels, so the closing level's name goes to the next stage.
    const std::string levels = level_file("lineas 3\n") + "nivel 2\nnivel 3\n";
    const std::string keys = "1 space\n5000 enter\n";

    run_levels(levels, keys, 1, 1000);
    EXPECT_EQ(visual_page(), 0);
    EXPECT_NE(first_column_of(12, 24, 100), -1);
    // The number 1 from (260, 120); the name "UNO" and its newline from 287 - 12 x 4.
    const int number = first_column_of(13, 120, 200);
    EXPECT_GE(number, 260);
    EXPECT_LT(number, 280);
    const int name = first_column_of(14, 252, 300);
    EXPECT_GE(name, 239);
    EXPECT_LT(name, 251);

    // Page 1 is shown while the play screen is rebuilt, then the well.
    run_levels(levels, keys, 1, 5200);
    EXPECT_EQ(visual_page(), 1);
    EXPECT_EQ(colours_shown(0, 0, 639, 349), std::vector<int>{0});
    run_levels(levels, keys, 1, 5600);
    EXPECT_EQ(visual_page(), 0);
}

} // namespace
