// The wall clock as the board keeps it: milliseconds since 1970, and the same as an ISO 8601 date.
#pragma once
#include <cstdint>
#include <string>

int64_t now_ms();

// "2025-01-31T12:34:56Z"
std::string iso_date(int64_t ms);
