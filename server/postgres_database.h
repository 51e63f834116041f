// The board on PostgreSQL, so that several servers share one board.
#pragma once
#include <memory>
#include <string>

#include "server/database.h"

// url: postgresql://... as libpq takes it. Throws std::runtime_error.
std::unique_ptr<Database> open_postgres_database(const std::string& url, int connections);
