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

// A level file offered for publication, with the clear that finishes it.
struct LevelFileToCheck {
    std::string level_file; // the file's bytes
    std::string keys;       // the clear
    uint16_t seed = 0;
    int64_t until_ms = 0; // stop the clear there, as a game is stopped
};

// What the game makes of a level file and of its clear.
struct CheckedLevelFile {
    enum class Result {
        CLEARED,        // the file loads cleanly and the clear finished its last level
        LOADER_REFUSED, // the game's check found faults: messages holds what it printed
        NOT_FROM_FIRST, // the clear's first game did not start at the file's first level
        NOT_CLEARED,    // the clear's first game, or its script, ended before the last level did
        FAILED,         // something could not run to its end within its limits
    };
    Result result = Result::FAILED;
    std::vector<std::string> messages;
    int level_count = 0;             // the file's levels, before the closing level
    std::vector<std::string> stages; // the names of its stages, as the loader keeps them
    int first_level = 0;             // where the clear's first game started
    int reached_level = 0;           // the last level that game started
    int64_t clear_ms = 0;            // the game time at which it finished the last level
    std::string failure;
};

class Verifier {
public:
    // game: the program, which checks level files; replay: the game's run
    // drawing nothing, which plays games and clears again; level_summary:
    // the tool that reports a level file's levels and stages; the tile file
    // the game loads with each.
    Verifier(std::string game, std::string replay, std::string level_summary, std::string tile_file_bytes, int workers,
             size_t queue, ChildLimits limits);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    // Queued for the next free worker; nullopt when the queue is full.
    std::optional<std::future<VerifiedRun>> verify(GameToVerify game);
    // The same queue: the file checked by the game, its levels and stages
    // read, then its clear played.
    std::optional<std::future<CheckedLevelFile>> check(LevelFileToCheck file);

    // Takes no more, finishes what is queued and under way, and returns.
    void finish();

private:
    template <typename Result, typename Job> std::optional<std::future<Result>> enqueue(Job job);
    VerifiedRun run(const GameToVerify& game);
    CheckedLevelFile run(const LevelFileToCheck& file);
    void work();

    std::string game_;
    std::string replay_;
    std::string level_summary_;
    std::string tile_file_;
    size_t capacity_;
    ChildLimits limits_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool finishing_ = false;
    std::vector<std::thread> workers_;
};

// The first game of a trace (JSON Lines, as the game writes it).
VerifiedRun first_game_of_trace(const std::string& trace);
// A clear's first game in its trace: where it started, how far it got, and
// whether it finished level last_level (result CLEARED, NOT_FROM_FIRST or
// NOT_CLEARED; FAILED for a trace that is not JSON Lines).
CheckedLevelFile clear_of_trace(const std::string& trace, int last_level);
