// Which database a --db names: a PostgreSQL URL, or else an SQLite file.
#include "server/database.h"

#include "server/postgres_database.h"
#include "server/sqlite_database.h"

std::unique_ptr<Database> open_database(const std::string& where, int connections)
{
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0) {
        return open_postgres_database(where, connections);
    }
    return open_sqlite_database(where, connections);
}
