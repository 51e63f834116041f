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
        queue_key(next_key(bot.plan, seen, stacking_value));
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
