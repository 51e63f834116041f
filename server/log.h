// The server's log on standard error: one line per request, per verification and per event of its own.
#pragma once
#include <cstdint>
#include <string>

namespace httplib {
struct Request;
struct Response;
}

void log_line(const std::string& text);

// The request on this thread starts now (for its duration in the log).
void request_started();
void log_request(const httplib::Request& req, const httplib::Response& res);
void log_verification(const std::string& run, const std::string& outcome, int64_t took_ms);
