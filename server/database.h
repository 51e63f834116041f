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

// A level file as it is published: what the game's loader read of it, who
// published it, and the clear that finished it.
struct Publication {
    std::string sha256;
    std::string bytes;
    std::string title;
    std::string maker;
    int level_count = 0;
    std::string stages; // the stages' names, as a JSON array
    std::string address;
    std::string clear;      // the clear's id
    std::string clear_keys; // its key script
    int64_t clear_ms = 0;   // the game time at which it finished the last level
};

enum class Published {
    NOW,       // the file and its clear are stored
    ALREADY,   // the board knew the file meanwhile: nothing is stored
    CLEAR_USED // the clear was used meanwhile: nothing is stored
};

// A published file as the listing shows it.
struct PublishedFile {
    std::string sha256;
    std::string title;
    std::string maker;
    int64_t date_ms = 0;
    int level_count = 0;
    std::string stages; // JSON array
    std::string clear;
    int64_t plays = 0;
    std::optional<int64_t> best;
};

enum class PublishedOrder { NEW, PLAYED, TOP };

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
    // Forgets runs never submitted, and clears never used, that were created
    // before the time given.
    virtual int64_t forget_open_runs(int64_t before_ms) = 0;

    // Clears: a run for a level file the board does not know yet. Run's
    // submitted says the clear was used.
    virtual void add_clear(const Run& clear, const std::string& address) = 0;
    virtual std::optional<Run> clear(const std::string& id) = 0;
    virtual int64_t publications_since(const std::string& address, int64_t since_ms) = 0;
    // The file and its clear together, or nothing.
    virtual Published publish(const Publication& p, int64_t now_ms) = 0;
    virtual std::vector<PublishedFile> published(PublishedOrder order, int64_t limit, int64_t offset) = 0;
    virtual std::optional<PublishedFile> published_file(const std::string& sha256) = 0;
    // Takes a level file, its board and its clears away; the entries its
    // board held, or nullopt when there is no such file.
    virtual std::optional<int64_t> remove_level_file(const std::string& sha256) = 0;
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
extern const char FORGET_OPEN_CLEARS[];
extern const char ADD_CLEAR[];
extern const char CLEAR[];
extern const char USE_CLEAR[];
extern const char PUBLISH[];
extern const char PUBLICATIONS_SINCE[];
extern const char PUBLISHED_NEW[];
extern const char PUBLISHED_PLAYED[];
extern const char PUBLISHED_TOP[];
extern const char PUBLISHED_ONE[];
extern const char COUNT_ENTRIES[];
extern const char REMOVE_RUNS_OF[];
extern const char REMOVE_LEVEL_FILE[];
extern const char REMOVE_CLEARS_OF[];
}
