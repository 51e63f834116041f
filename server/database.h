// The board's database: level files, runs and their verified games, on SQLite or PostgreSQL behind one interface.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The database cannot be reached or failed to answer: the request is
// answered 503 and nothing is acknowledged.
struct DatabaseUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Run {
    std::string id;
    std::string level_file; // its SHA-256
    uint16_t seed = 0;
    int64_t created_ms = 0;
    bool submitted = false;
};

// A verified game, as it goes on the board.
struct VerifiedGame {
    std::string name;
    std::string keys;
    uint32_t score = 0;
    uint16_t lines = 0;
    int level = 0;
    int stage = 0;
    int64_t game_ms = 0; // game time of its end
};

struct BoardEntry {
    std::string run;
    std::string name;
    int64_t score = 0;
    int lines = 0;
    int level = 0;
    int stage = 0;
    int64_t date_ms = 0;
};

struct BoardSummary {
    std::string level_file;
    int64_t entries = 0;
};

class Database {
public:
    virtual ~Database() = default;

    // Each call may throw DatabaseUnavailable.
    virtual void add_level_file(const std::string& sha256, const std::string& bytes, int64_t now_ms) = 0;
    virtual std::optional<std::string> level_file(const std::string& sha256) = 0;
    virtual bool knows_level_file(const std::string& sha256) = 0;
    virtual std::vector<BoardSummary> boards() = 0;

    virtual int64_t runs_since(const std::string& address, int64_t since_ms) = 0;
    virtual void add_run(const Run& run, const std::string& address) = 0;
    virtual std::optional<Run> run(const std::string& id) = 0;
    // False when the run was submitted meanwhile (by another request or server).
    virtual bool submit(const std::string& id, const VerifiedGame& game, int64_t now_ms) = 0;
    // The place of a submitted run on its board, from 1.
    virtual int64_t rank(const std::string& id) = 0;
    virtual std::vector<BoardEntry> board(const std::string& level_file, int64_t limit, int64_t offset) = 0;
    virtual std::optional<std::string> keys(const std::string& id) = 0;
    // Takes a submitted run off its board; false when there is no such entry.
    virtual bool remove(const std::string& id) = 0;
    // Forgets runs never submitted that were created before the time given.
    virtual int64_t forget_open_runs(int64_t before_ms) = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL, anything else is an
// SQLite file (made with its folder when missing). Brings the schema up to
// date first. Throws std::runtime_error with a message when it cannot.
std::unique_ptr<Database> open_database(const std::string& where, int connections);

// The schema, one migration a step; each backend names its own types.
struct Migration {
    int version;
    std::vector<std::string> statements; // {BLOB} stands for the binary type
};
const std::vector<Migration>& migrations();

// Shared by both backends: PostgreSQL and SQLite both take $1, $2...
namespace sql {
extern const char ADD_LEVEL_FILE[];
extern const char LEVEL_FILE[];
extern const char KNOWS_LEVEL_FILE[];
extern const char BOARDS[];
extern const char RUNS_SINCE[];
extern const char ADD_RUN[];
extern const char RUN[];
extern const char SUBMIT[];
extern const char RANK[];
extern const char BOARD[];
extern const char KEYS[];
extern const char REMOVE[];
extern const char FORGET_OPEN_RUNS[];
}
