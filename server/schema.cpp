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
        // Published level files. A clear is the seed handed out for the game
        // that proves a file can be finished: it names the file by its
        // SHA-256 before the board knows the file, and holds the maker's key
        // script once the file is published. A published file is a level
        // file with a title, a maker, what the game's loader read of it, and
        // its clear; the campaign and the files a server is started with
        // have none of these.
        {2,
         {"CREATE TABLE clears ("
          " id TEXT PRIMARY KEY,"
          " level_file TEXT NOT NULL,"
          " seed INTEGER NOT NULL CHECK (seed BETWEEN 0 AND 65535),"
          " address TEXT NOT NULL,"
          " created_at BIGINT NOT NULL,"
          " keys TEXT,"
          " game_ms BIGINT,"
          " CHECK ((keys IS NULL) = (game_ms IS NULL)))",
          "CREATE INDEX clears_by_address ON clears (address, created_at)",
          "CREATE INDEX clears_open ON clears (created_at) WHERE keys IS NULL",
          "CREATE INDEX clears_of_file ON clears (level_file)", "ALTER TABLE level_files ADD COLUMN title TEXT",
          "ALTER TABLE level_files ADD COLUMN maker TEXT", "ALTER TABLE level_files ADD COLUMN level_count INTEGER",
          "ALTER TABLE level_files ADD COLUMN stages TEXT", "ALTER TABLE level_files ADD COLUMN address TEXT",
          "ALTER TABLE level_files ADD COLUMN published_at BIGINT",
          "ALTER TABLE level_files ADD COLUMN clear_run TEXT REFERENCES clears (id)",
          "CREATE INDEX level_files_published ON level_files (published_at) WHERE published_at IS NOT NULL",
          "CREATE INDEX level_files_by_publisher ON level_files (address, published_at)"
          " WHERE published_at IS NOT NULL"}},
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
// Runs and clears alike: each is a seed handed out.
const char RUNS_SINCE[] = "SELECT (SELECT COUNT(*) FROM runs WHERE address = $1 AND created_at > $2)"
                          " + (SELECT COUNT(*) FROM clears WHERE address = $1 AND created_at > $2)";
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
// An entry's script, or a published file's clear.
const char KEYS[] = "SELECT keys FROM runs WHERE id = $1 AND submitted_at IS NOT NULL"
                    " UNION ALL SELECT keys FROM clears WHERE id = $1 AND keys IS NOT NULL";
const char REMOVE[] = "DELETE FROM runs WHERE id = $1 AND submitted_at IS NOT NULL";
const char FORGET_OPEN_RUNS[] = "DELETE FROM runs WHERE submitted_at IS NULL AND created_at < $1";
const char FORGET_OPEN_CLEARS[] = "DELETE FROM clears WHERE keys IS NULL AND created_at < $1";

const char ADD_CLEAR[] = "INSERT INTO clears (id, level_file, seed, address, created_at) VALUES ($1, $2, $3, $4, $5)";
const char CLEAR[] = "SELECT level_file, seed, created_at, keys IS NOT NULL FROM clears WHERE id = $1";
const char USE_CLEAR[] = "UPDATE clears SET keys = $2, game_ms = $3 WHERE id = $1 AND keys IS NULL";
const char PUBLISH[] = "INSERT INTO level_files (sha256, bytes, added_at, title, maker, level_count, stages, address,"
                       " published_at, clear_run) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $3, $9)"
                       " ON CONFLICT (sha256) DO NOTHING";
const char PUBLICATIONS_SINCE[] =
    "SELECT COUNT(*) FROM level_files WHERE address = $1 AND published_at IS NOT NULL AND published_at > $2";

// A published file with the games on its board: how many, and the best score.
#define PUBLISHED_FILES                                                                                                \
    "SELECT sha256, title, maker, published_at, level_count, stages, clear_run, plays, best FROM ("                    \
    "SELECT l.sha256, l.title, l.maker, l.published_at, l.level_count, l.stages, l.clear_run,"                         \
    " (SELECT COUNT(*) FROM runs r WHERE r.level_file = l.sha256 AND r.submitted_at IS NOT NULL) AS plays,"            \
    " (SELECT MAX(r.score) FROM runs r WHERE r.level_file = l.sha256 AND r.submitted_at IS NOT NULL) AS best"          \
    " FROM level_files l WHERE l.published_at IS NOT NULL"
const char PUBLISHED_NEW[] = PUBLISHED_FILES ") f ORDER BY published_at DESC, sha256 LIMIT $1 OFFSET $2";
const char PUBLISHED_PLAYED[] = PUBLISHED_FILES ") f ORDER BY plays DESC, published_at DESC, sha256 LIMIT $1 OFFSET $2";
// A file nobody has a score on yet comes after every file with one.
const char PUBLISHED_TOP[] =
    PUBLISHED_FILES ") f ORDER BY COALESCE(best, -1) DESC, published_at DESC, sha256 LIMIT $1 OFFSET $2";
const char PUBLISHED_ONE[] = PUBLISHED_FILES " AND l.sha256 = $1) f";
#undef PUBLISHED_FILES

const char COUNT_ENTRIES[] = "SELECT COUNT(*) FROM runs WHERE level_file = $1 AND submitted_at IS NOT NULL";
const char REMOVE_RUNS_OF[] = "DELETE FROM runs WHERE level_file = $1";
const char REMOVE_LEVEL_FILE[] = "DELETE FROM level_files WHERE sha256 = $1";
const char REMOVE_CLEARS_OF[] = "DELETE FROM clears WHERE level_file = $1";

}
