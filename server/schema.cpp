// The board's schema and its queries, the same on SQLite and PostgreSQL.
#include "server/database.h"

// A level file is known by the SHA-256 of its bytes and kept whole, so any
// server sharing the database verifies games on it. A run is the seed handed
// out for one game; once its game is verified it is an entry of its level
// file's board. Times are milliseconds since 1970.
const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> all = {
        {1,
         {"CREATE TABLE level_files ("
          " sha256 TEXT PRIMARY KEY,"
          " bytes {BLOB} NOT NULL,"
          " added_at BIGINT NOT NULL)",
          "CREATE TABLE runs ("
          " id TEXT PRIMARY KEY,"
          " level_file TEXT NOT NULL REFERENCES level_files (sha256),"
          " seed INTEGER NOT NULL CHECK (seed BETWEEN 0 AND 65535),"
          " address TEXT NOT NULL,"
          " created_at BIGINT NOT NULL,"
          " submitted_at BIGINT,"
          " name TEXT,"
          " keys TEXT,"
          " score BIGINT,"
          " lines INTEGER,"
          " level INTEGER,"
          " stage INTEGER,"
          " game_ms BIGINT,"
          " CHECK ((submitted_at IS NULL) = (keys IS NULL)))",
          "CREATE INDEX runs_on_board ON runs (level_file, score DESC, submitted_at, id)"
          " WHERE submitted_at IS NOT NULL",
          "CREATE INDEX runs_by_address ON runs (address, created_at)",
          "CREATE INDEX runs_open ON runs (created_at) WHERE submitted_at IS NULL"}},
    };
    return all;
}

namespace sql {

const char ADD_LEVEL_FILE[] = "INSERT INTO level_files (sha256, bytes, added_at) VALUES ($1, $2, $3)"
                              " ON CONFLICT (sha256) DO NOTHING";
const char LEVEL_FILE[] = "SELECT bytes FROM level_files WHERE sha256 = $1";
const char KNOWS_LEVEL_FILE[] = "SELECT 1 FROM level_files WHERE sha256 = $1";
const char BOARDS[] = "SELECT l.sha256, COUNT(r.id) FROM level_files l"
                      " LEFT JOIN runs r ON r.level_file = l.sha256 AND r.submitted_at IS NOT NULL"
                      " GROUP BY l.sha256, l.added_at ORDER BY l.added_at, l.sha256";
const char RUNS_SINCE[] = "SELECT COUNT(*) FROM runs WHERE address = $1 AND created_at > $2";
const char ADD_RUN[] = "INSERT INTO runs (id, level_file, seed, address, created_at) VALUES ($1, $2, $3, $4, $5)";
const char RUN[] = "SELECT level_file, seed, created_at, submitted_at IS NOT NULL FROM runs WHERE id = $1";
const char SUBMIT[] = "UPDATE runs SET submitted_at = $2, name = $3, keys = $4, score = $5, lines = $6,"
                      " level = $7, stage = $8, game_ms = $9 WHERE id = $1 AND submitted_at IS NULL";
// Best first: the higher score, then the earlier entry.
const char RANK[] = "SELECT COUNT(*) + 1 FROM runs o, runs r WHERE r.id = $1 AND o.level_file = r.level_file"
                    " AND o.submitted_at IS NOT NULL AND (o.score > r.score OR (o.score = r.score AND"
                    " (o.submitted_at < r.submitted_at OR (o.submitted_at = r.submitted_at AND o.id < r.id))))";
const char BOARD[] = "SELECT id, name, score, lines, level, stage, submitted_at FROM runs"
                     " WHERE level_file = $1 AND submitted_at IS NOT NULL"
                     " ORDER BY score DESC, submitted_at, id LIMIT $2 OFFSET $3";
const char KEYS[] = "SELECT keys FROM runs WHERE id = $1 AND submitted_at IS NOT NULL";
const char REMOVE[] = "DELETE FROM runs WHERE id = $1 AND submitted_at IS NOT NULL";
const char FORGET_OPEN_RUNS[] = "DELETE FROM runs WHERE submitted_at IS NULL AND created_at < $1";

}
