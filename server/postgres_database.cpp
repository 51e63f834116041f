// The board on PostgreSQL through libpqxx: a bounded set of connections, each with the board's statements prepared; a lost server is 503 until it is back.
#include "server/postgres_database.h"

#include <pqxx/pqxx>

#include "server/clock.h"
#include "server/connection_pool.h"

namespace {

// Pairs a prepared statement's name with its SQL; exec_prepared below refers to these names, so
// each new query needs an entry here.
struct Statement {
    const char* name;
    const char* text;
};

// Each connection prepares all of these when it is made, so every statement exists on whichever
// pooled connection a request borrows.
const Statement STATEMENTS[] = {
    {"add_level_file", sql::ADD_LEVEL_FILE},
    {"level_file", sql::LEVEL_FILE},
    {"knows_level_file", sql::KNOWS_LEVEL_FILE},
    {"boards", sql::BOARDS},
    {"runs_since", sql::RUNS_SINCE},
    {"add_run", sql::ADD_RUN},
    {"run", sql::RUN},
    {"submit", sql::SUBMIT},
    {"rank", sql::RANK},
    {"board", sql::BOARD},
    {"keys", sql::KEYS},
    {"remove", sql::REMOVE},
    {"forget", sql::FORGET_OPEN_RUNS},
    {"forget_clears", sql::FORGET_OPEN_CLEARS},
    {"add_clear", sql::ADD_CLEAR},
    {"clear", sql::CLEAR},
    {"use_clear", sql::USE_CLEAR},
    {"publish", sql::PUBLISH},
    {"publications_since", sql::PUBLICATIONS_SINCE},
    {"published_new", sql::PUBLISHED_NEW},
    {"published_played", sql::PUBLISHED_PLAYED},
    {"published_top", sql::PUBLISHED_TOP},
    {"published_one", sql::PUBLISHED_ONE},
    {"count_entries", sql::COUNT_ENTRIES},
    {"remove_runs_of", sql::REMOVE_RUNS_OF},
    {"remove_level_file", sql::REMOVE_LEVEL_FILE},
    {"remove_clears_of", sql::REMOVE_CLEARS_OF},
};

// A connection that gives up soon when the server does not answer, so a
// request waits seconds, not minutes, before its 503.
std::string with_timeout(const std::string& url)
{
    // A timeout already in the URL is kept as given.
    if (url.find("connect_timeout=") != std::string::npos) {
        return url;
    }
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=3";
}

// Makes one pooled connection and prepares the board's statements on it; a failure to connect or
// to prepare becomes DatabaseUnavailable.
std::unique_ptr<pqxx::connection> connect(const std::string& url)
{
    try {
        auto c = std::make_unique<pqxx::connection>(url);
        for (const Statement& s : STATEMENTS) {
            c->prepare(s.name, s.text);
        }
        return c;
    } catch (const pqxx::failure& e) {
        throw DatabaseUnavailable(std::string("PostgreSQL: ") + e.what());
    }
}

// Implements Database by having each call borrow one pooled connection. Reads run in a
// nontransaction; writes run in a transaction that is committed when the body returns. publish and
// remove_level_file open their own transaction through guarded, so they can leave it uncommitted.
class PostgresDatabase : public Database {
public:
    // The pool makes connections through connect, with the URL copied into the factory; the schema
    // is brought up to date before the constructor returns.
    PostgresDatabase(const std::string& url, int connections)
        : pool_(static_cast<size_t>(connections), [url] { return connect(url); })
    {
        // All pending migrations run in one transaction, so a failing statement rolls back every
        // migration of this start; the advisory lock, held until commit, makes a second server
        // wait and then find the versions already recorded.
        write([](pqxx::work& w) {
            // One server at a time brings the schema up to date.
            w.exec("SELECT pg_advisory_xact_lock(2023012201)");
            w.exec("CREATE TABLE IF NOT EXISTS schema_migrations"
                   " (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
            for (const Migration& m : migrations()) {
                // A version already recorded is skipped, so each migration runs once and a restart
                // applies only new ones.
                if (!w.exec_params("SELECT 1 FROM schema_migrations WHERE version = $1", m.version).empty()) {
                    continue;
                }
                for (std::string s : m.statements) {
                    // {BLOB} stands for the binary column type; here the first {BLOB} in each
                    // statement becomes BYTEA.
                    const size_t blob = s.find("{BLOB}");
                    if (blob != std::string::npos) {
                        s.replace(blob, 6, "BYTEA");
                    }
                    w.exec(s);
                }
                // Recorded in the same transaction as its statements, so a version is marked
                // applied only if they all commit.
                w.exec_params("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)", m.version,
                              now_ms());
            }
            return 0;
        });
    }

    void add_level_file(const std::string& sha256, const std::string& bytes, int64_t now_ms) override
    {
        write([&](pqxx::work& w) {
            // binarystring sends the bytes as bytea data; the affected count returned to write is
            // not used by this method.
            return w.exec_prepared("add_level_file", sha256, pqxx::binarystring(bytes), now_ms).affected_rows();
        });
    }

    std::optional<std::string> level_file(const std::string& sha256) override
    {
        return read<std::optional<std::string>>([&](pqxx::nontransaction& t) -> std::optional<std::string> {
            const pqxx::result r = t.exec_prepared("level_file", sha256);
            if (r.empty()) {
                return std::nullopt;
            }
            // Decodes the bytea column back into the file's raw bytes.
            return pqxx::binarystring(r[0][0]).str();
        });
    }

    bool knows_level_file(const std::string& sha256) override
    {
        return read<bool>(
            [&](pqxx::nontransaction& t) { return !t.exec_prepared("knows_level_file", sha256).empty(); });
    }

    std::vector<BoardSummary> boards() override
    {
        return read<std::vector<BoardSummary>>([&](pqxx::nontransaction& t) {
            std::vector<BoardSummary> all;
            for (const auto& row : t.exec_prepared("boards")) {
                all.push_back({row[0].as<std::string>(), row[1].as<int64_t>()});
            }
            return all;
        });
    }

    int64_t runs_since(const std::string& address, int64_t since_ms) override
    {
        return read<int64_t>([&](pqxx::nontransaction& t) {
            return t.exec_prepared("runs_since", address, since_ms)[0][0].as<int64_t>();
        });
    }

    void add_run(const Run& run, const std::string& address) override
    {
        write([&](pqxx::work& w) {
            // The 16-bit seed is sent as an int, and run and clear read it back as an int before
            // narrowing it.
            return w.exec_prepared("add_run", run.id, run.level_file, int{run.seed}, address, run.created_ms)
                .affected_rows();
        });
    }

    std::optional<Run> run(const std::string& id) override
    {
        return read<std::optional<Run>>([&](pqxx::nontransaction& t) -> std::optional<Run> {
            const pqxx::result r = t.exec_prepared("run", id);
            if (r.empty()) {
                return std::nullopt;
            }
            // Columns follow the RUN statement's SELECT order: level file, seed, creation time,
            // then a flag; changing that list means changing this mapping.
            return Run{id, r[0][0].as<std::string>(), static_cast<uint16_t>(r[0][1].as<int>()), r[0][2].as<int64_t>(),
                       r[0][3].as<bool>()};
        });
    }

    bool submit(const std::string& id, const VerifiedGame& g, int64_t now_ms) override
    {
        // True only when SUBMIT changed exactly one row; a submission that changes none reports
        // false.
        return write([&](pqxx::work& w) {
                   return w
                       .exec_prepared("submit", id, now_ms, g.name, g.keys, int64_t{g.score}, int{g.lines}, g.level,
                                      g.stage, g.game_ms)
                       .affected_rows();
               }) == 1;
    }

    int64_t rank(const std::string& id) override
    {
        return read<int64_t>([&](pqxx::nontransaction& t) { return t.exec_prepared("rank", id)[0][0].as<int64_t>(); });
    }

    std::vector<BoardEntry> board(const std::string& level_file, int64_t limit, int64_t offset) override
    {
        return read<std::vector<BoardEntry>>([&](pqxx::nontransaction& t) {
            std::vector<BoardEntry> entries;
            for (const auto& row : t.exec_prepared("board", level_file, limit, offset)) {
                // BoardEntry's fields take BOARD's seven SELECT columns one for one, in order.
                entries.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<int64_t>(),
                                   row[3].as<int>(), row[4].as<int>(), row[5].as<int>(), row[6].as<int64_t>()});
            }
            return entries;
        });
    }

    std::optional<std::string> keys(const std::string& id) override
    {
        return read<std::optional<std::string>>([&](pqxx::nontransaction& t) -> std::optional<std::string> {
            const pqxx::result r = t.exec_prepared("keys", id);
            if (r.empty()) {
                return std::nullopt;
            }
            return r[0][0].as<std::string>();
        });
    }

    bool remove(const std::string& id) override
    {
        return write([&](pqxx::work& w) { return w.exec_prepared("remove", id).affected_rows(); }) == 1;
    }

    int64_t forget_open_runs(int64_t before_ms) override
    {
        return static_cast<int64_t>(write([&](pqxx::work& w) {
            // Both deletions share one transaction and the result is their sum, so the count
            // covers open runs and open clears together.
            return w.exec_prepared("forget", before_ms).affected_rows() +
                w.exec_prepared("forget_clears", before_ms).affected_rows();
        }));
    }

    void add_clear(const Run& clear, const std::string& address) override
    {
        write([&](pqxx::work& w) {
            return w.exec_prepared("add_clear", clear.id, clear.level_file, int{clear.seed}, address, clear.created_ms)
                .affected_rows();
        });
    }

    std::optional<Run> clear(const std::string& id) override
    {
        return read<std::optional<Run>>([&](pqxx::nontransaction& t) -> std::optional<Run> {
            const pqxx::result r = t.exec_prepared("clear", id);
            if (r.empty()) {
                return std::nullopt;
            }
            return Run{id, r[0][0].as<std::string>(), static_cast<uint16_t>(r[0][1].as<int>()), r[0][2].as<int64_t>(),
                       r[0][3].as<bool>()};
        });
    }

    int64_t publications_since(const std::string& address, int64_t since_ms) override
    {
        return read<int64_t>([&](pqxx::nontransaction& t) {
            return t.exec_prepared("publications_since", address, since_ms)[0][0].as<int64_t>();
        });
    }

    Published publish(const Publication& p, int64_t now_ms) override
    {
        // Stays CLEAR_USED when use_clear does not change exactly one row; an exception from
        // guarded returns nothing.
        Published outcome = Published::CLEAR_USED;
        // guarded is used instead of write so the commit can be skipped; a pqxx::work that is
        // never committed is rolled back when it goes out of scope.
        guarded<int>([&](pqxx::connection& c) {
            pqxx::work w(c);
            if (w.exec_prepared("use_clear", p.clear, p.clear_keys, p.clear_ms).affected_rows() != 1) {
                return 0;
            }
            const size_t added = w.exec_prepared("publish", p.sha256, pqxx::binarystring(p.bytes), now_ms, p.title,
                                                 p.maker, p.level_count, p.stages, p.address, p.clear)
                                     .affected_rows();
            // Any count from PUBLISH other than one reads as ALREADY.
            outcome = added == 1 ? Published::NOW : Published::ALREADY;
            // Anything but a publication leaves the clear unused.
            if (outcome == Published::NOW) {
                w.commit();
            }
            return 0;
        });
        return outcome;
    }

    std::vector<PublishedFile> published(PublishedOrder order, int64_t limit, int64_t offset) override
    {
        // Any order other than NEW or PLAYED uses published_top.
        const char* statement = order == PublishedOrder::NEW ? "published_new"
            : order == PublishedOrder::PLAYED                ? "published_played"
                                                             : "published_top";
        return read<std::vector<PublishedFile>>([&](pqxx::nontransaction& t) {
            std::vector<PublishedFile> files;
            for (const auto& row : t.exec_prepared(statement, limit, offset)) {
                files.push_back(published_row(row));
            }
            return files;
        });
    }

    std::optional<PublishedFile> published_file(const std::string& sha256) override
    {
        return read<std::optional<PublishedFile>>([&](pqxx::nontransaction& t) -> std::optional<PublishedFile> {
            const pqxx::result r = t.exec_prepared("published_one", sha256);
            if (r.empty()) {
                return std::nullopt;
            }
            return published_row(r[0]);
        });
    }

    // Returns how many entries the level file's board held, or nullopt when no such level file
    // exists; in that case the deletion of its runs is rolled back along with the rest.
    std::optional<int64_t> remove_level_file(const std::string& sha256) override
    {
        std::optional<int64_t> entries;
        guarded<int>([&](pqxx::connection& c) {
            pqxx::work w(c);
            // Counted before remove_runs_of deletes them, so the number is the size the board had.
            const int64_t n = w.exec_prepared("count_entries", sha256)[0][0].as<int64_t>();
            w.exec_prepared("remove_runs_of", sha256);
            if (w.exec_prepared("remove_level_file", sha256).affected_rows() != 1) {
                return 0;
            }
            w.exec_prepared("remove_clears_of", sha256);
            w.commit();
            // Set only after the commit returns.
            entries = n;
            return 0;
        });
        return entries;
    }

private:
    // Maps the nine columns shared by the published statements, in their SELECT order, into a
    // PublishedFile.
    static PublishedFile published_row(const pqxx::row& row)
    {
        PublishedFile f{row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>(),
                        row[3].as<int64_t>(),     row[4].as<int>(),         row[5].as<std::string>(),
                        row[6].as<std::string>(), row[7].as<int64_t>(),     std::nullopt};
        // A NULL ninth column leaves best as nullopt.
        if (!row[8].is_null()) {
            f.best = row[8].as<int64_t>();
        }
        return f;
    }

    // A failure of the connection or of the server (shut down, restarting,
    // out of reach) drops the connection and is DatabaseUnavailable; a
    // commit whose outcome is unknown too, so nothing in doubt is
    // acknowledged.
    template <typename Result, typename Body> Result guarded(Body&& body)
    {
        auto c = pool_.borrow();
        // Only pqxx::failure is caught. It is the base of libpqxx's connection and SQL errors, so
        // a statement's own SQL error also drops the connection and reads as unavailable, while
        // other exceptions pass through and leave the connection in the pool.
        try {
            return body(*c);
        } catch (const pqxx::failure& e) {
            // The board's statements fail only when the server does: a
            // fresh connection is made for the next request.
            c.broke();
            throw DatabaseUnavailable(std::string("PostgreSQL: ") + e.what());
        }
    }

    // Runs body in a transaction and commits once body returns, passing back the row count that
    // body returned; an exception from body skips the commit, so the transaction rolls back.
    template <typename Body> size_t write(Body&& body)
    {
        return guarded<size_t>([&](pqxx::connection& c) {
            pqxx::work w(c);
            const size_t n = static_cast<size_t>(body(w));
            w.commit();
            return n;
        });
    }

    template <typename Result, typename Body> Result read(Body&& body)
    {
        // A nontransaction runs each statement on its own with no transaction around it, so
        // nothing here is ever rolled back.
        return guarded<Result>([&](pqxx::connection& c) {
            pqxx::nontransaction t(c);
            return body(t);
        });
    }

    // Sized by the connections argument.
    ConnectionPool<pqxx::connection> pool_;
};

}

std::unique_ptr<Database> open_postgres_database(const std::string& url, int connections)
{
    try {
        // The timeout is added here once, so every pooled connection uses it.
        return std::make_unique<PostgresDatabase>(with_timeout(url), connections);
    } catch (const DatabaseUnavailable& e) {
        // At start, a database that cannot be reached or migrated is a fatal error rather than a
        // 503, so DatabaseUnavailable is rethrown as runtime_error.
        throw std::runtime_error(e.what());
    }
}
