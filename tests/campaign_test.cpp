// The shipped campaign (it loads cleanly, its stages are named and fit their cards, a bot wins its opening levels) and the level sheet tool.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/graphics_setup.h"
#include "drivers/placement_bot.h"
#include "game/pieces.h"
#include "game/program.h"
#include "game/state.h"
#include "game/well.h"
#include "levels/level_table.h"
#include "levels/tile_file.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/palette.h"
#include "platform/pilot.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/png_reader.h"
#include "tests/support/trace_reader.h"

namespace fs = std::filesystem;

namespace {

void ignore_stroke(int, int, int, int) { }

// The stage card draws the name at 287 - 12 m, m its stored length with the
// newline: letters wider than 12 pixels push a long name off the right edge.
int right_edge(const char* name)
{
    const int length = static_cast<int>(std::strlen(name));
    return 287 - 12 * length + draw_text_strokes(TRIPLEX_FONT, 6, 0, 0, name, ignore_stroke);
}

TEST(Campaign, LoadsWithoutErrorsAndNamesEveryStage)
{
    DataFolder data;
    const RunResult r = run_in_process({"--check"}, program_main);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "WAIT A MOMENT.......\n");

    const int level_count = lastlevel - 1;
    EXPECT_GE(level_count, 30);
    // A whole number of stages, so the closing level opens a stage of its own.
    EXPECT_EQ(level_count % 3, 0);
    const int stage_count = level_count / 3;
    EXPECT_GE(stage_count, 10);

    for (int s = 0; s < stage_count; s++) {
        const char* name = scrname[s];
        const size_t length = std::strlen(name);
        ASSERT_GT(length, 1u) << "stage " << s + 1 << " has no name";
        EXPECT_EQ(name[length - 1], '\n');
        EXPECT_LE(right_edge(name), SCREEN_WIDTH) << "stage " << s + 1 << ": " << name;
    }

    for (int n = 1; n <= level_count; n++) {
        const scrrec& s = scr[n];
        // Pieces enter at columns 2 to 7 of the top five rows.
        for (int row = 20 - s.altura; row < 5; row++) {
            for (int col = 2; col <= 7; col++) {
                EXPECT_EQ(s.pantalla[row][col], EMPTY) << "level " << n << " blocks the entry";
            }
        }
    }
}

// The bot: it sees the falling piece where the player does, in the
// miniature of the level being played (painted cells over empty well
// cells), picks a place by a plain heuristic, and sends one key per pass.
struct Bot {
    int last_level = 3;     // the run ends once this level is won
    bool started = false;   // the first stage card has been answered
    int64_t last_sent = -1; // one byte per game millisecond, so no discard loops for ever
    Plan plan;
};
Bot bot;

// Higher is better: few holes, a low and even stack, rows cleared.
double well_value(const int8_t w[20][10], int full_rows)
{
    int heights[10];
    int holes = 0;
    for (int col = 0; col < 10; col++) {
        heights[col] = 0;
        for (int row = 0; row < 20; row++) {
            if (w[row][col] != EMPTY) {
                if (heights[col] == 0) {
                    heights[col] = 20 - row;
                }
            } else if (heights[col] > 0) {
                holes++;
            }
        }
    }
    int total_height = 0;
    int bumpiness = 0;
    for (int col = 0; col < 10; col++) {
        total_height += heights[col];
        if (col > 0) {
            bumpiness += std::abs(heights[col] - heights[col - 1]);
        }
    }
    return 0.76 * full_rows - 0.51 * total_height - 0.36 * holes - 0.18 * bumpiness;
}

// The well valued after dropping the piece at p.
double value_of_drop(const Placement& p)
{
    int8_t w[20][10];
    int own_bricks;
    const int full_rows = drop_into(p, w, own_bricks);
    return well_value(w, full_rows);
}

void pilot(bool blocking)
{
    const int64_t now = game_time();
    if (!bot.started) {
        // The menu polls; the stage card is the first read that blocks, and
        // its key starts the game. Any key does, space will do.
        if (blocking || now > bot.last_sent) {
            bot.last_sent = now;
            queue_key(' ');
            bot.started = blocking;
        }
        return;
    }
    // Later blocking reads (the next stage card, game over) get nothing,
    // so the run ends there.
    if (blocking || level > bot.last_level) {
        return;
    }
    Placement seen;
    if (!find_piece_in_miniature(seen)) {
        return;
    }
    queue_key(next_key(bot.plan, seen, value_of_drop));
}

// Removes the pilot whatever way the test leaves.
class PilotInstalled {
public:
    explicit PilotInstalled(int last_level)
    {
        bot = Bot{};
        bot.last_level = last_level;
        set_pilot(pilot);
    }
    ~PilotInstalled()
    {
        set_pilot(nullptr);
    }
    PilotInstalled(const PilotInstalled&) = delete;
    PilotInstalled& operator=(const PilotInstalled&) = delete;
};

TEST(Campaign, BotWinsTheFirstThreeLevels)
{
    for (const char* seed : {"1", "4242"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        DataFolder data;
        PilotInstalled installed(3);
        // Three opening levels take the bot well under a minute of game time.
        const RunResult r = run_in_process({"--headless", "--seed", seed, "--until", "120000", "--trace",
                                            data / "trace.jsonl", "--record", data / "recording.txt"},
                                           program_main);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string trace = read_file(data / "trace.jsonl");
        const std::vector<TraceEvent> events = parse_trace(trace);
        EXPECT_TRUE(events_of_kind(events, "over").empty());
        const std::vector<TraceEvent> level_ends = events_of_kind(events, "levelend");
        ASSERT_EQ(level_ends.size(), 3u) << trace.substr(0, 2000);
        for (int n = 1; n <= 3; n++) {
            EXPECT_EQ(level_ends[n - 1].number("level"), n) << level_ends[n - 1].line;
        }
        // The pilot's keys went through the queue a player's keys take: the
        // recording holds them, and replaying it without the pilot wins the same levels.
        set_pilot(nullptr);
        const RunResult replay = run_in_process(
            {"--headless", "--keys", data / "recording.txt", "--trace", data / "replay.jsonl"}, program_main);
        ASSERT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(read_file(data / "replay.jsonl"), trace);
    }
}

// The sheet tool draws each preset cell with the tile the game paints there.
TEST(LevelSheet, PaintsEachCellWithItsTile)
{
    const fs::path tool = fs::path(ZALDOR_BINARY).parent_path() / "level_sheet";
    ASSERT_TRUE(fs::exists(tool)) << "build the level_sheet tool first";
    DataFolder data;
    write_file(data / "sheet_levels.dat",
               "nivel 1\nnombre Test\nfondo 7\naltura 2\npantalla\n0123456789\n.9.......8\n"
               "nivel 2\nfondo 3\n");
    const std::string command = "'" + tool.string() + "' '" + (data / "sheet_levels.dat") + "' '" +
        (data / "evgraph.dat") + "' '" + (data / "sheet.png") + "' > '" + (data / "output.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << read_file(data / "output.txt");
    Picture sheet;
    std::string error;
    ASSERT_TRUE(read_png(data / "sheet.png", sheet, error)) << error;
    // One stage of three cards, 168 pixels wide, the well 24 pixels in.
    ASSERT_EQ(sheet.width, 3u * 168u);
    ASSERT_EQ(sheet.height, 350u);

    reset_game_state();
    ASSERT_TRUE(read_tile_file());
    ASSERT_EQ(opengraph(), 0);
    auto shows_tile = [&](int card, int col, int row, const uint8_t* tile) {
        setactivepage(0);
        cleardevice();
        putimage(0, 0, tile, 0, TILE_BYTES);
        const int x0 = card * 168 + 24 + 12 * col;
        const int y0 = 36 + 12 * row;
        for (int y = 0; y < 12; y++) {
            for (int x = 0; x < 12; x++) {
                const uint8_t* rgb = &sheet.rgb[3 * ((size_t{sheet.width} * (y0 + y)) + x0 + x)];
                const uint8_t* expected = PALETTE[getpixel(x, y)];
                if (std::memcmp(rgb, expected, 3) != 0) {
                    return false;
                }
            }
        }
        return true;
    };
    for (int col = 0; col < 10; col++) {
        EXPECT_TRUE(shows_tile(0, col, 18, bitbrick[col])) << "brick " << col;
    }
    EXPECT_TRUE(shows_tile(0, 0, 19, bitnada[7]));
    EXPECT_TRUE(shows_tile(0, 1, 19, bitbrick[9]));
    EXPECT_TRUE(shows_tile(0, 9, 19, bitbrick[8]));
    EXPECT_TRUE(shows_tile(0, 5, 0, bitnada[7]));
    EXPECT_TRUE(shows_tile(1, 5, 19, bitnada[3]));
    closegraph();
}

} // namespace
