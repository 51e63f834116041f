// Verifying games: the game itself replays a submitted key script headless, in a confined child, on a bounded pool of workers behind a bounded queue.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/sandbox.h"

struct GameToVerify {
    std::string keys;
    uint16_t seed = 0;
    std::string level_file; // the level file's bytes
    int64_t until_ms = 0;   // stop there: a game still on by then is too late anyway
};

// What the game's own trace says of the first game of the script.
struct VerifiedRun {
    enum class Result {
        GAME_OVER,   // the first game ended: the fields below hold
        NO_GAME_END, // the run stopped before the first game ended
        FAILED,      // the game could not run to its end within its limits
    };
    Result result = Result::FAILED;
    uint32_t score = 0;
    uint16_t lines = 0;
    int level = 0;
    int stage = 0;
    int64_t end_ms = 0; // the game time of the game's end
    std::string failure;
};

class Verifier {
public:
    // game: the program; data: the folder with its evgraph.dat.
    Verifier(std::string game, std::string tile_file_bytes, int workers, size_t queue, ChildLimits limits);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    // Queued for the next free worker; nullopt when the queue is full.
    std::optional<std::future<VerifiedRun>> verify(GameToVerify game);

    // Takes no more, finishes what is queued and under way, and returns.
    void finish();

private:
    VerifiedRun run(const GameToVerify& game);
    void work();

    std::string game_;
    std::string tile_file_;
    size_t capacity_;
    ChildLimits limits_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<VerifiedRun()>> queue_;
    bool finishing_ = false;
    std::vector<std::thread> workers_;
};

// The first game of a trace (JSON Lines, as the game writes it).
VerifiedRun first_game_of_trace(const std::string& trace);
