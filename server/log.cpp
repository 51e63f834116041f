// Log lines with the date, each written whole in one call so lines from many threads never mix.
#include "server/log.h"

#include <chrono>

#include <httplib.h>
#include <unistd.h>

#include "server/clock.h"

namespace {

// request_started sets this on the thread that goes on to serve the request, and log_request reads
// it on that same thread, so concurrent requests never time each other.
thread_local std::chrono::steady_clock::time_point request_start;

// Keeps at most 200 bytes of a client's text and turns every byte outside printable ASCII,
// newlines included, into '?', so one request cannot split or fake log lines.
std::string printable(const std::string& s)
{
    std::string out;
    for (char c : s.substr(0, 200)) {
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return out;
}

}

void log_line(const std::string& text)
{
    const std::string line = iso_date(now_ms()) + " " + text + "\n";
    // The whole line goes to descriptor 2 in a single write; a failed write is dropped.
    const ssize_t ignored = write(2, line.data(), line.size());
    (void)ignored;
}

void request_started()
{
    request_start = std::chrono::steady_clock::now();
}

void log_request(const httplib::Request& req, const httplib::Response& res)
{
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - request_start).count();
    char took[32];
    std::snprintf(took, sizeof took, "%.1f", ms);
    log_line(req.remote_addr + " " + req.method + " " + printable(req.target) + " " + std::to_string(res.status) + " " +
             took + "ms");
}

void log_verification(const std::string& run, const std::string& outcome, int64_t took_ms)
{
    log_line("verify " + printable(run) + " " + outcome + " " + std::to_string(took_ms) + "ms");
}
