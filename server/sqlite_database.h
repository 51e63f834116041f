// The board on an SQLite file, the embedded default.
#pragma once
#include <memory>
#include <string>

#include "server/database.h"

// Makes the file and its folder when missing; throws std::runtime_error.
std::unique_ptr<Database> open_sqlite_database(const std::string& path, int connections);
