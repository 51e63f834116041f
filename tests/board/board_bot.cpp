// The board's player for tests and benchmarks: plays one game headless with the placement bot, quits it at a game time, and writes the recording.
//
// Usage: board_bot SEED PLAY_MS OUT [STAGE [DATA]]
//   SEED     the run's seed (0 to 65535)
//   PLAY_MS  game time at which the bot ends its game with the quit key, if
//            the well has not filled by then
//   OUT      the key script to write: the seed, the bot's keys, and the two
//            keys that pass the game over screens
//   STAGE    the stage the menu starts (1 to 9; default 1)
//   DATA     the folder of the data files (default: the ones beside the
//            program, ../share/zaldor)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/placement_bot.h"
#include "game/program.h"
#include "game/state.h"
#include "platform/clock.h"
#include "platform/harness/run.h"
#include "platform/pilot.h"

namespace {

struct Bot {
    char stage_key = ' ';
    int64_t play_ms = 0;
    bool started = false;
    bool quit = false;
    int screens_passed = 0;
    int64_t last_sent = -1;
    Plan plan;
};
Bot bot;

// Higher is better, by the classic features of stacking games: a low
// landing, rows cleared with the piece's own bricks, few changes between
// full and empty cells along rows and columns, no holes, no deep wells,
// weighed as the well-known tunings of such bots weigh them. With four-brick
// pieces, four and five rows at once count extra: they raise the bonus. Five
// bricks leave no room for that: the last column is not kept open for them.
double value_of_one_drop(const Placement& p)
{
    int8_t w[20][10];
    int own_bricks;
    const int full_rows = drop_into(p, w, own_bricks);
    const int n = nladrillos[p.m];
    int top = 20;
    int bottom = 0;
    for (int i = 0; i < n; i++) {
        top = brick_y(p, i) < top ? brick_y(p, i) : top;
        bottom = brick_y(p, i) > bottom ? brick_y(p, i) : bottom;
    }
    const double landing_height = 20 - (top + bottom) / 2.0;
    int row_transitions = 0;
    int column_transitions = 0;
    int holes = 0;
    int well_depths = 0;
    for (int row = 0; row < 20; row++) {
        bool previous_full = true; // the walls count as full
        for (int col = 0; col < 10; col++) {
            const bool full = w[row][col] != EMPTY;
            row_transitions += full != previous_full;
            previous_full = full;
        }
        row_transitions += !previous_full;
    }
    for (int col = 0; col < 10; col++) {
        bool previous_full = false;
        int depth = 0;
        for (int row = 0; row < 20; row++) {
            const bool full = w[row][col] != EMPTY;
            column_transitions += full != previous_full;
            holes += !full && previous_full;
            previous_full = full;
            const bool left_full = col == 0 || w[row][col - 1] != EMPTY;
            const bool right_full = col == 9 || w[row][col + 1] != EMPTY;
            if (!full && left_full && right_full && col != 9) {
                depth++;
                well_depths += depth;
            } else {
                depth = 0;
            }
        }
        column_transitions += !previous_full;
    }
    // The last column is kept open for clears of four or five rows.
    int in_last_column = 0;
    for (int i = 0; i < n; i++) {
        in_last_column += brick_x(p, i) == 9;
    }
    const double big_clear = zaldor == 1 ? 0.0 : full_rows >= 4 ? 30.0 * full_rows : -3.0 * in_last_column;
    return -4.5 * landing_height + 3.4 * full_rows * own_bricks - 3.2 * row_transitions - 9.3 * column_transitions -
        7.9 * holes - 3.4 * well_depths + big_clear;
}

// The drop, and the best drop of the piece shown next in the well it leaves:
// looking one piece ahead is what lets the bot through the five-brick stages.
double value_of_drop(const Placement& p)
{
    int8_t after[20][10];
    int own_bricks;
    drop_into(p, after, own_bricks);
    const double now = value_of_one_drop(p);
    int8_t saved[20][10];
    std::memcpy(saved, matriz, sizeof saved);
    std::memcpy(matriz, after, sizeof after);
    // Where the game brings a new piece in; no room there ends the game.
    const Placement entry{newpiece, 0, 4, 0};
    double next = -1000.0;
    if (fits(entry)) {
        next = value_of_one_drop(best_placement(entry, value_of_one_drop));
    }
    std::memcpy(matriz, saved, sizeof saved);
    return now + next;
}

void pilot(bool blocking)
{
    const int64_t now = game_time();
    // One key a game millisecond while the game polls, so no loop that
    // discards keys runs for ever; a blocking read is always answered.
    if (!blocking && now <= bot.last_sent) {
        return;
    }
    if (!bot.started) {
        // The menu polls, and drops what waited when it began: its key,
        // sent until the stage card's read blocks, starts the game at the
        // stage asked for.
        bot.started = blocking;
        bot.last_sent = now;
        queue_key(blocking ? ' ' : static_cast<uint8_t>(bot.stage_key));
        return;
    }
    if (blocking) {
        // Stage cards, and after the quit the two game over screens; then
        // nothing more, so the menu waits and the run ends.
        if (bot.screens_passed < 2) {
            bot.screens_passed += bot.quit ? 1 : 0;
            bot.last_sent = now;
            queue_key(' ');
        }
        return;
    }
    if (bot.quit) {
        return;
    }
    if (now >= bot.play_ms) {
        bot.quit = true;
        bot.last_sent = now;
        queue_key(keyquit);
        return;
    }
    Placement seen;
    if (find_piece_in_miniature(seen)) {
        bot.last_sent = now;
        queue_key(next_key(bot.plan, seen, value_of_drop));
    }
}

}

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6) {
        std::fputs("usage: board_bot SEED PLAY_MS OUT [STAGE [DATA]]\n", stderr);
        return 64;
    }
    bot.play_ms = std::atoll(argv[2]);
    if (argc >= 5) {
        bot.stage_key = argv[4][0];
    }
    set_pilot(pilot);
    std::string until = std::to_string(bot.play_ms + 30000);
    std::vector<char*> args = {argv[0],
                               const_cast<char*>("--headless"),
                               const_cast<char*>("--seed"),
                               argv[1],
                               const_cast<char*>("--until"),
                               until.data(),
                               const_cast<char*>("--record"),
                               argv[3]};
    if (argc == 6) {
        args.push_back(const_cast<char*>("--data"));
        args.push_back(argv[5]);
    }
    args.push_back(nullptr);
    return run_program(static_cast<int>(args.size()) - 1, args.data(), program_main);
}
