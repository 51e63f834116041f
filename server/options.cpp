// The server's command line, with defaults that start a working board on a fresh machine.
#include "server/options.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

const char SERVER_USAGE[] =
    "usage: zaldor-server [options]\n"
    "  --db FILE|URL         the board's database: an SQLite file, or postgresql://... to share one\n"
    "                        board between servers (default: $XDG_DATA_HOME/zaldor/board.sqlite)\n"
    "  --listen HOST:PORT    where to answer (default 127.0.0.1:8080)\n"
    "  --page DIR            the built page to serve (default: share/zaldor/page beside the binary)\n"
    "  --levels FILE...      level files to accept runs on besides the campaign\n"
    "  --remove RUN          take the entry of run RUN off the board, then end\n"
    "  --remove-levels SHA256\n"
    "                        take a level file, its board and its clear down, then end\n"
    "  --game FILE           the game that checks level files (default: zaldor beside this binary)\n"
    "  --data DIR            the game's data: evgraph.dat and the campaign's levels.dat\n"
    "                        (default: share/zaldor beside the binary)\n"
    "  --workers N           verifications at once (default: the number of cores)\n"
    "  --queue N             verifications waiting at most before 503 (default: four a worker)\n"
    "  --http-threads N      connections served at once (default 64)\n"
    "  --runs-per-minute N   new runs from one address in a minute (default 30)\n"
    "  --publications-per-hour N\n"
    "                        level files published from one address in an hour (default 10)\n"
    "  --run-expiry S        seconds a run may wait for its game (default 21600)\n"
    "  --allowance MS        how far a game's end may pass the wall time since its run began (default 2000)\n"
    "  --verify-seconds S    wall-clock limit of one verification (default 20)\n"
    "  --help                this text\n";

namespace {

// Resolves a path against the directory holding the running executable, found through the
// /proc/self/exe link, so an installed tree works from any working directory. For
// /opt/z/bin/zaldor-server and "../share/zaldor" the result is /opt/z/share/zaldor once
// lexically_normal folds the "..". When the link cannot be read, relative comes back unchanged and
// is then taken from the working directory.
std::string beside_binary(const std::string& relative)
{
    char path[4096];
    // readlink adds no terminating null, so the string is built from the returned length n rather
    // than read as a C string.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return relative;
    }
    const std::filesystem::path binary(std::string(path, static_cast<size_t>(n)));
    return (binary.parent_path() / relative).lexically_normal().string();
}

// Chooses the SQLite file when --db is absent: $XDG_DATA_HOME/zaldor/board.sqlite, else
// ~/.local/share/zaldor/board.sqlite, else board.sqlite in the working directory.
std::string default_database()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only absolute values count; an unset, empty or relative XDG_DATA_HOME or HOME falls through
    // to the next choice.
    if (data != nullptr && data[0] == '/') {
        return std::string(data) + "/zaldor/board.sqlite";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/zaldor/board.sqlite";
    }
    return "board.sqlite";
}

// Parses s as a non-negative decimal into value and reports whether it lies in [low, high].
bool read_number(const std::string& s, int64_t low, int64_t high, int64_t& value)
{
    // Digits only, so no sign, space or '+' that stoll would accept, and at most 12 of them, so
    // stoll can neither throw on empty input nor overflow int64.
    if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // value is written even when the range check then fails; every caller turns false into an
    // error.
    value = std::stoll(s);
    return value >= low && value <= high;
}

}

// Walks argv once, storing each option in o, and stops at the first error by returning its
// message; afterwards it fills each field still unset with a default. o should start as a default
// ServerOptions, because the empty strings and the zero workers and queue are what mark a field as
// not given.
std::string parse_server_options(int argc, char** argv, ServerOptions& o)
{
    for (int i = 1; i < argc; i++) {
        const std::string name = argv[i];
        // Takes the next argument as this option's value and moves i past it, so the loop does not
        // read it again as an option; a missing or empty next argument is refused, but one
        // beginning with '-' is taken.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return false;
            }
            out = argv[++i];
            return true;
        };
        // Reads the next argument as a whole number in [low, high] into out; otherwise it gives an
        // error naming the option and its range, e.g. "--workers needs a whole number from 1 to
        // 256".
        auto number = [&](int64_t low, int64_t high, int64_t& out) -> std::string {
            std::string text;
            if (!value(text) || !read_number(text, low, high, out)) {
                return name + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high);
            }
            return "";
        };
        std::string error;
        int64_t n = 0;
        if (name == "--help") {
            o.help = true;
            // Returns at once, without reading the rest of argv or filling the defaults.
            return "";
        } else if (name == "--db") {
            if (!value(o.db)) {
                error = "--db needs a file or a postgresql:// URL";
            }
        } else if (name == "--listen") {
            std::string where;
            // rfind takes the last colon, so the port is what follows it and the host may itself
            // hold colons; with no value, colon is npos and the error below is given.
            const size_t colon = value(where) ? where.rfind(':') : std::string::npos;
            int64_t port = 0;
            // colon == 0 refuses an empty host such as ":8080"; the port must be all digits and at
            // most 65535.
            if (colon == std::string::npos || colon == 0 || !read_number(where.substr(colon + 1), 0, 65535, port)) {
                error = "--listen needs HOST:PORT, such as 127.0.0.1:8080";
            } else {
                o.listen_host = where.substr(0, colon);
                o.listen_port = static_cast<int>(port);
            }
        } else if (name == "--page") {
            if (!value(o.page)) {
                error = "--page needs a folder";
            }
        } else if (name == "--game") {
            if (!value(o.game)) {
                error = "--game needs the game's binary";
            }
        } else if (name == "--data") {
            if (!value(o.data)) {
                error = "--data needs a folder";
            }
        } else if (name == "--remove") {
            if (!value(o.remove)) {
                error = "--remove needs a run";
            }
        } else if (name == "--remove-levels") {
            if (!value(o.remove_levels)) {
                error = "--remove-levels needs the SHA-256 of a level file";
            }
        } else if (name == "--levels") {
            // Every argument up to the next option is a level file.
            while (i + 1 < argc && argv[i + 1][0] != '-') {
                o.levels.push_back(argv[++i]);
            }
            // The check covers the whole list, so it catches a --levels followed straight by an
            // option or by the end of argv.
            if (o.levels.empty()) {
                error = "--levels needs at least one level file";
            }
        } else if (name == "--workers") {
            error = number(1, 256, n);
            // The assignment runs even when number failed, but that error is returned below before
            // o is used.
            o.workers = static_cast<int>(n);
        } else if (name == "--queue") {
            error = number(1, 100000, n);
            o.queue = static_cast<int>(n);
        } else if (name == "--http-threads") {
            error = number(1, 4096, n);
            o.http_threads = static_cast<int>(n);
        } else if (name == "--runs-per-minute") {
            error = number(1, 1000000, n);
            o.runs_per_minute = static_cast<int>(n);
        } else if (name == "--publications-per-hour") {
            error = number(1, 1000000, n);
            o.publications_per_hour = static_cast<int>(n);
        } else if (name == "--run-expiry") {
            // At most thirty days, in seconds.
            error = number(1, 30 * 86400, n);
            o.run_expiry_s = n;
        } else if (name == "--allowance") {
            // The only number that may be zero; the top is one day in milliseconds.
            error = number(0, 86400000, n);
            o.allowance_ms = n;
        } else if (name == "--verify-seconds") {
            error = number(1, 3600, n);
            o.verify_seconds = static_cast<int>(n);
        } else {
            // A leading '-' marks an option not known here; anything else is a stray positional
            // argument, which only --levels takes.
            error = name[0] == '-' ? "unknown option " + name : "unexpected argument " + name;
        }
        if (!error.empty()) {
            return error;
        }
    }
    // Defaults are filled after every argument is read, so they never replace a value that was
    // given.
    if (o.db.empty()) {
        o.db = default_database();
    }
    if (o.game.empty()) {
        o.game = beside_binary("zaldor");
    }
    // The two helpers have no option and always sit in libexec beside the binary: for /opt/z/bin
    // the path /opt/z/bin/../libexec/zaldor/replay becomes /opt/z/libexec/zaldor/replay.
    o.level_summary = beside_binary("../libexec/zaldor/level_summary");
    o.replay = beside_binary("../libexec/zaldor/replay");
    if (o.data.empty()) {
        o.data = beside_binary("../share/zaldor");
    }
    if (o.page.empty()) {
        o.page = beside_binary("../share/zaldor/page");
    }
    if (o.workers == 0) {
        // hardware_concurrency may return 0 when the count is unknown, so at least one worker is
        // kept.
        o.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    // This runs after workers is settled, so the queue follows the final count: 8 cores give 8
    // workers and a queue of 32, and --workers 3 alone gives 12.
    if (o.queue == 0) {
        o.queue = 4 * o.workers;
    }
    return "";
}
