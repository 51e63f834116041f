// The board on an SQLite file: one connection a thread at a time, its statements prepared once, the file in WAL mode and flushed at each commit.
#include "server/sqlite_database.h"

#include <filesystem>
#include <map>
#include <string>

#include <sqlite3.h>

#include "server/clock.h"
#include "server/connection_pool.h"

namespace {

// Owns one sqlite3 handle and the statements prepared on it. NOMUTEX relies on the pool lending
// each connection to one thread at a time.
class Connection {
public:
    explicit Connection(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A null handle means SQLite could not allocate one. Otherwise the handle holds the
            // error message and must still be closed.
            const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + path + ": " + why);
        }
        // Writers wait for each other rather than fail; a commit is on the
        // disk before the answer that depends on it goes out.
        sqlite3_busy_timeout(db_, 10000);
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL");
        // SQLite leaves foreign keys off for each new connection, so the schema's REFERENCES are
        // enforced only because every connection runs this.
        exec("PRAGMA foreign_keys = ON");
    }
    // Every cached statement is finalized first, since a handle with live statements does not
    // close.
    ~Connection()
    {
        for (auto& [text, statement] : statements_) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs statements that return no rows; any failure becomes DatabaseUnavailable carrying
    // SQLite's message.
    void exec(const std::string& text)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string why = error != nullptr ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw DatabaseUnavailable("SQLite: " + why);
        }
    }

    // A statement ready for its parameters, reset after its last use.
    sqlite3_stmt* statement(const char* text)
    {
        // Keyed by the pointer, not the characters: the same text at another address is prepared
        // again as its own entry.
        auto found = statements_.find(text);
        if (found == statements_.end()) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
                throw DatabaseUnavailable(std::string("SQLite: ") + sqlite3_errmsg(db_));
            }
            found = statements_.emplace(text, s).first;
        }
        // Reset and cleared, so no row or binding from the last use carries over; an unbound
        // parameter reads as NULL.
        sqlite3_reset(found->second);
        sqlite3_clear_bindings(found->second);
        return found->second;
    }

    sqlite3* db() const
    {
        return db_;
    }

private:
    sqlite3* db_ = nullptr;
    std::map<const char*, sqlite3_stmt*> statements_;
};

// One statement's run: bind, step, read the row's columns.
class Query {
public:
    // Binds the parameters of a statement borrowed from the connection's cache, steps it and reads
    // its columns.
    Query(Connection& c, const char* text) : c_(c), s_(c.statement(text)) { }
    ~Query()
    {
        // Resets the statement so that it stops reading even when rows were left unread. The
        // statement stays cached in the connection.
        sqlite3_reset(s_);
    }
    // Each call binds the next of $1, $2...: by name, as SQLite numbers
    // parameters in the order they first appear.
    Query& bind(const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may go away once the call returns.
        check(sqlite3_bind_text(s_, next(), v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Query& blob(const std::string& v)
    {
        check(sqlite3_bind_blob(s_, next(), v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Query& bind(int64_t v)
    {
        check(sqlite3_bind_int64(s_, next(), v));
        return *this;
    }
    // True with a row to read, false when done.
    bool step()
    {
        const int r = sqlite3_step(s_);
        if (r == SQLITE_ROW) {
            return true;
        }
        if (r != SQLITE_DONE) {
            throw DatabaseUnavailable(std::string("SQLite: ") + sqlite3_errmsg(c_.db()));
        }
        return false;
    }
    int64_t integer(int column) const
    {
        return sqlite3_column_int64(s_, column);
    }
    bool null(int column) const
    {
        return sqlite3_column_type(s_, column) == SQLITE_NULL;
    }
    std::string text(int column) const
    {
        // Read as a blob so that the bytes come back whole, zero bytes included. A NULL or
        // zero-length column gives an empty string, so a NULL name reads as "".
        const void* p = sqlite3_column_blob(s_, column);
        const int n = sqlite3_column_bytes(s_, column);
        return p != nullptr ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }
    int64_t changes() const
    {
        // Counts the rows changed by the last INSERT, UPDATE or DELETE on this connection; callers
        // compare it with 1 to learn whether their WHERE matched.
        return sqlite3_changes64(c_.db());
    }

private:
    int next()
    {
        // The third call looks up "$3". A name the statement lacks gives index 0, the bind then
        // fails and check throws.
        const std::string name = "$" + std::to_string(++n_);
        return sqlite3_bind_parameter_index(s_, name.c_str());
    }
    void check(int r)
    {
        if (r != SQLITE_OK) {
            throw DatabaseUnavailable(std::string("SQLite: ") + sqlite3_errmsg(c_.db()));
        }
    }
    Connection& c_;
    sqlite3_stmt* s_;
    int n_ = 0;
};

// Each method borrows a connection from pool_ and runs the shared sql:: statements on it.
class SqliteDatabase : public Database {
public:
    // Migrations run on one borrowed connection before the object can be used.
    SqliteDatabase(const std::string& path, int connections)
        : pool_(static_cast<size_t>(connections), [path] { return std::make_unique<Connection>(path); })
    {
        auto c = pool_.borrow();
        migrate(*c);
    }

    void add_level_file(const std::string& sha256, const std::string& bytes, int64_t now_ms) override
    {
        auto c = pool_.borrow();
        // ON CONFLICT DO NOTHING: adding a known file again keeps its first bytes and added_at.
        Query(*c, sql::ADD_LEVEL_FILE).bind(sha256).blob(bytes).bind(now_ms).step();
    }

    std::optional<std::string> level_file(const std::string& sha256) override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::LEVEL_FILE);
        if (!q.bind(sha256).step()) {
            return std::nullopt;
        }
        return q.text(0);
    }

    bool knows_level_file(const std::string& sha256) override
    {
        auto c = pool_.borrow();
        return Query(*c, sql::KNOWS_LEVEL_FILE).bind(sha256).step();
    }

    std::vector<BoardSummary> boards() override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::BOARDS);
        std::vector<BoardSummary> all;
        while (q.step()) {
            // The LEFT JOIN keeps files without entries, with a count of 0.
            all.push_back({q.text(0), q.integer(1)});
        }
        return all;
    }

    int64_t runs_since(const std::string& address, int64_t since_ms) override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::RUNS_SINCE);
        // Both sums give a single row. $1 and $2 appear twice in the text but are bound once each,
        // because parameters are bound by name.
        q.bind(address).bind(since_ms).step();
        return q.integer(0);
    }

    void add_run(const Run& run, const std::string& address) override
    {
        auto c = pool_.borrow();
        Query(*c, sql::ADD_RUN)
            .bind(run.id)
            .bind(run.level_file)
            .bind(int64_t{run.seed})
            .bind(address)
            .bind(run.created_ms)
            .step();
    }

    std::optional<Run> run(const std::string& id) override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::RUN);
        if (!q.bind(id).step()) {
            return std::nullopt;
        }
        // The schema keeps seed between 0 and 65535, so the uint16_t cast holds. Column 3 tells
        // whether the run was submitted.
        return Run{id, q.text(0), static_cast<uint16_t>(q.integer(1)), q.integer(2), q.integer(3) != 0};
    }

    bool submit(const std::string& id, const VerifiedGame& g, int64_t now_ms) override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::SUBMIT);
        q.bind(id)
            .bind(now_ms)
            .bind(g.name)
            .bind(g.keys)
            .bind(int64_t{g.score})
            .bind(int64_t{g.lines})
            .bind(int64_t{g.level})
            .bind(int64_t{g.stage})
            .bind(g.game_ms)
            .step();
        // False when the id is unknown or its game is already submitted, so a second submission
        // cannot overwrite the first.
        return q.changes() == 1;
    }

    int64_t rank(const std::string& id) override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::RANK);
        q.bind(id).step();
        // Entries that are better, plus one: two higher scores and one equal score entered earlier
        // give rank 4.
        return q.integer(0);
    }

    std::vector<BoardEntry> board(const std::string& level_file, int64_t limit, int64_t offset) override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::BOARD);
        q.bind(level_file).bind(limit).bind(offset);
        std::vector<BoardEntry> entries;
        while (q.step()) {
            entries.push_back({q.text(0), q.text(1), q.integer(2), static_cast<int>(q.integer(3)),
                               static_cast<int>(q.integer(4)), static_cast<int>(q.integer(5)), q.integer(6)});
        }
        return entries;
    }

    std::optional<std::string> keys(const std::string& id) override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::KEYS);
        if (!q.bind(id).step()) {
            return std::nullopt;
        }
        return q.text(0);
    }

    bool remove(const std::string& id) override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::REMOVE);
        q.bind(id).step();
        // Only submitted entries are deleted; an open run makes this return false.
        return q.changes() == 1;
    }

    int64_t forget_open_runs(int64_t before_ms) override
    {
        auto c = pool_.borrow();
        int64_t forgotten = 0;
        // Both tables use the same cutoff. They are not in one transaction, and the answer is the
        // sum of their deleted rows.
        for (const char* statement : {sql::FORGET_OPEN_RUNS, sql::FORGET_OPEN_CLEARS}) {
            Query q(*c, statement);
            q.bind(before_ms).step();
            forgotten += q.changes();
        }
        return forgotten;
    }

    void add_clear(const Run& clear, const std::string& address) override
    {
        auto c = pool_.borrow();
        Query(*c, sql::ADD_CLEAR)
            .bind(clear.id)
            .bind(clear.level_file)
            .bind(int64_t{clear.seed})
            .bind(address)
            .bind(clear.created_ms)
            .step();
    }

    std::optional<Run> clear(const std::string& id) override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::CLEAR);
        if (!q.bind(id).step()) {
            return std::nullopt;
        }
        return Run{id, q.text(0), static_cast<uint16_t>(q.integer(1)), q.integer(2), q.integer(3) != 0};
    }

    int64_t publications_since(const std::string& address, int64_t since_ms) override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::PUBLICATIONS_SINCE);
        q.bind(address).bind(since_ms).step();
        return q.integer(0);
    }

    Published publish(const Publication& p, int64_t now_ms) override
    {
        auto c = pool_.borrow();
        // CLEAR_USED stays when the clear is unknown or its keys are already set.
        Published outcome = Published::CLEAR_USED;
        in_transaction(*c, [&] {
            Query use(*c, sql::USE_CLEAR);
            // If the file already exists, PUBLISH inserts nothing, the body answers false and the
            // rollback undoes this UPDATE, leaving the clear open.
            use.bind(p.clear).bind(p.clear_keys).bind(p.clear_ms).step();
            if (use.changes() != 1) {
                return false;
            }
            Query add(*c, sql::PUBLISH);
            add.bind(p.sha256)
                .blob(p.bytes)
                .bind(now_ms)
                .bind(p.title)
                .bind(p.maker)
                .bind(int64_t{p.level_count})
                .bind(p.stages)
                .bind(p.address)
                .bind(p.clear)
                .step();
            outcome = add.changes() == 1 ? Published::NOW : Published::ALREADY;
            return outcome == Published::NOW;
        });
        return outcome;
    }

    std::vector<PublishedFile> published(PublishedOrder order, int64_t limit, int64_t offset) override
    {
        auto c = pool_.borrow();
        // Any order other than NEW or PLAYED uses PUBLISHED_TOP.
        Query q(*c,
                order == PublishedOrder::NEW          ? sql::PUBLISHED_NEW
                    : order == PublishedOrder::PLAYED ? sql::PUBLISHED_PLAYED
                                                      : sql::PUBLISHED_TOP);
        q.bind(limit).bind(offset);
        std::vector<PublishedFile> files;
        while (q.step()) {
            files.push_back(published_row(q));
        }
        return files;
    }

    // PUBLISHED_ONE matches only published files, so a file that was only added gives nullopt.
    std::optional<PublishedFile> published_file(const std::string& sha256) override
    {
        auto c = pool_.borrow();
        Query q(*c, sql::PUBLISHED_ONE);
        if (!q.bind(sha256).step()) {
            return std::nullopt;
        }
        return published_row(q);
    }

    // Counts entries before deleting them. Runs go before the file because they reference it, and
    // the file goes before its clears because its clear_run references them. With no such file the
    // rollback restores the runs and the result is nullopt.
    std::optional<int64_t> remove_level_file(const std::string& sha256) override
    {
        auto c = pool_.borrow();
        std::optional<int64_t> entries;
        in_transaction(*c, [&] {
            Query count(*c, sql::COUNT_ENTRIES);
            count.bind(sha256).step();
            const int64_t n = count.integer(0);
            Query(*c, sql::REMOVE_RUNS_OF).bind(sha256).step();
            Query file(*c, sql::REMOVE_LEVEL_FILE);
            file.bind(sha256).step();
            if (file.changes() != 1) {
                return false;
            }
            Query(*c, sql::REMOVE_CLEARS_OF).bind(sha256).step();
            entries = n;
            return true;
        });
        return entries;
    }

private:
    // Column 8 is NULL when the file has no submitted runs, so best stays empty; other NULLs come
    // back as "" or 0.
    static PublishedFile published_row(const Query& q)
    {
        PublishedFile f{q.text(0), q.text(1), q.text(2),    q.integer(3), static_cast<int>(q.integer(4)),
                        q.text(5), q.text(6), q.integer(7), std::nullopt};
        if (!q.null(8)) {
            f.best = q.integer(8);
        }
        return f;
    }

    // body's statements as one: committed when it answers true, rolled
    // back when it answers false or throws; the write lock is taken first.
    template <typename Body> static void in_transaction(Connection& c, Body&& body)
    {
        // The body's answer picks COMMIT or ROLLBACK. If COMMIT itself throws, the catch still
        // rolls back.
        c.exec("BEGIN IMMEDIATE");
        try {
            c.exec(body() ? "COMMIT" : "ROLLBACK");
        } catch (...) {
            c.exec("ROLLBACK");
            throw;
        }
    }

    // Each migration not applied yet, in one transaction with its record;
    // the write lock taken first, so two servers starting at once apply it once.
    static void migrate(Connection& c)
    {
        // Runs outside any transaction; IF NOT EXISTS lets two starting servers both succeed.
        c.exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
        for (const Migration& m : migrations()) {
            c.exec("BEGIN IMMEDIATE");
            try {
                Query done(c, "SELECT COUNT(*) FROM schema_migrations WHERE version = $1");
                done.bind(int64_t{m.version}).step();
                const bool applied = done.integer(0) > 0;
                if (!applied) {
                    // s is a copy, so migrations() is left untouched. The first {BLOB} becomes
                    // BLOB: "bytes {BLOB} NOT NULL" turns into "bytes BLOB NOT NULL".
                    for (std::string s : m.statements) {
                        const size_t blob = s.find("{BLOB}");
                        if (blob != std::string::npos) {
                            s.replace(blob, 6, "BLOB");
                        }
                        c.exec(s);
                    }
                    Query(c, "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)")
                        .bind(int64_t{m.version})
                        .bind(now_ms())
                        .step();
                }
                // Committed even when nothing was applied, so the write lock taken by BEGIN is
                // released.
                c.exec("COMMIT");
            } catch (...) {
                c.exec("ROLLBACK");
                throw;
            }
        }
    }

    ConnectionPool<Connection> pool_;
};

}

std::unique_ptr<Database> open_sqlite_database(const std::string& path, int connections)
{
    // "data/board.db" gives "data"; a bare file name gives an empty folder, which is skipped.
    // Errors from create_directories are ignored, so a missing folder shows up when SQLite cannot
    // open the file.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
    }
    try {
        return std::make_unique<SqliteDatabase>(path, connections);
    } catch (const DatabaseUnavailable& e) {
        // Only DatabaseUnavailable gets the path prefixed; the runtime_error from Connection's
        // constructor passes through unchanged.
        throw std::runtime_error(path + ": " + e.what());
    }
}
