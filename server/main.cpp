// zaldor-server: a score board where every score is a game the server played again; serves the page, hands out seeds, verifies and ranks.
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/board.h"
#include "server/clock.h"
#include "server/database.h"
#include "server/digest.h"
#include "server/log.h"
#include "server/options.h"
#include "server/page_files.h"
#include "server/sandbox.h"
#include "server/verifier.h"

namespace {

// Returns the status it is given, so main can end with return fail(...).
int fail(const std::string& why, int status = 1)
{
    std::fprintf(stderr, "zaldor-server: %s\n", why.c_str());
    return status;
}

bool read_whole(const std::string& path, std::string& bytes)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        return false;
    }
    std::ostringstream s;
    s << f.rdbuf();
    bytes = s.str();
    // True when the file opened and reading stopped at its end rather than on a stream error.
    return static_cast<bool>(f) || f.eof();
}

// Runs never submitted are forgotten a while after they expired, so the
// database does not grow with games nobody finished.
class Sweeper {
public:
    // thread_ is declared last, so the mutex, condition and flag it uses are built before the
    // sweep starts.
    Sweeper(Database& db, int64_t expiry_ms) : thread_([this, &db, expiry_ms] { sweep(db, expiry_ms); }) { }
    // stopping_ is set under the lock so the sweep thread cannot miss the wake-up; join then waits
    // for any sweep under way to end.
    ~Sweeper()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void sweep(Database& db, int64_t expiry_ms)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The wait returns false after 60 s while stopping_ is still false, which runs one sweep;
        // the first sweep comes a minute after start, and a stop wakes the thread at once.
        while (!wake_.wait_for(lock, std::chrono::seconds(60), [&] { return stopping_; })) {
            try {
                // The cutoff lies a minute past the expiry: with --run_expiry_s 3600 the sweeper
                // gets 3,600,000 ms, and at now = 10,000,000 it forgets runs created before
                // 6,340,000.
                const int64_t n = db.forget_open_runs(now_ms() - expiry_ms - 60000);
                if (n > 0) {
                    log_line("forgot " + std::to_string(n) + " expired runs");
                }
            } catch (const DatabaseUnavailable& e) {
                // A database failure only costs this round; the loop tries again a minute later.
                log_line(std::string("database: ") + e.what());
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}

int main(int argc, char** argv)
{
    ServerOptions o;
    const std::string error = parse_server_options(argc, argv, o);
    // A bad option prints its reason, then the usage, and exits 64.
    if (!error.empty()) {
        fail(error);
        std::fputs(SERVER_USAGE, stderr);
        return 64;
    }
    if (o.help) {
        std::fputs(SERVER_USAGE, stdout);
        return 0;
    }

    // SIGTERM and SIGINT are waited for by one thread; every other thread,
    // started after this, keeps them blocked. A closed connection is an
    // error return, not a signal.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Database> db;
    try {
        db = open_database(o.db, o.http_threads + 2);
    } catch (const std::exception& e) {
        return fail(std::string("cannot open the board's database: ") + e.what());
    }

    // The two removal commands act on the database alone and exit here, before the game's data,
    // programs and page are checked and before anything listens.
    if (!o.remove.empty()) {
        try {
            if (!db->remove(o.remove)) {
                return fail("no entry on the board has the run " + o.remove);
            }
        } catch (const DatabaseUnavailable& e) {
            return fail(e.what());
        }
        std::printf("removed the entry of run %s\n", o.remove.c_str());
        return 0;
    }
    if (!o.remove_levels.empty()) {
        std::optional<int64_t> entries;
        try {
            entries = db->remove_level_file(o.remove_levels);
        } catch (const DatabaseUnavailable& e) {
            return fail(e.what());
        }
        if (!entries) {
            return fail("the board knows no level file with the SHA-256 " + o.remove_levels);
        }
        std::printf("removed the level file %s and its board of %lld entries\n", o.remove_levels.c_str(),
                    static_cast<long long>(*entries));
        return 0;
    }

    std::string tile_file;
    // Read once here and handed to the Verifier.
    if (!read_whole(o.data + "/evgraph.dat", tile_file)) {
        return fail("cannot read " + o.data + "/evgraph.dat (--data DIR names the game's data)");
    }
    // Checked at start so a wrong path stops the server now rather than failing the first game
    // offered.
    if (access(o.game.c_str(), X_OK) != 0) {
        return fail("cannot run the game " + o.game + " (--game FILE names it)");
    }
    if (access(o.replay.c_str(), X_OK) != 0) {
        return fail("cannot run " + o.replay + ", which plays the games offered to the board again");
    }
    if (access(o.level_summary.c_str(), X_OK) != 0) {
        return fail("cannot run " + o.level_summary + ", which reads the level files offered for publication");
    }
    // The data folder's levels.dat comes first, then each --levels file; every one is read, hashed
    // and added again at each start.
    std::vector<std::string> level_files = {o.data + "/levels.dat"};
    level_files.insert(level_files.end(), o.levels.begin(), o.levels.end());
    try {
        for (const std::string& path : level_files) {
            std::string bytes;
            if (!read_whole(path, bytes)) {
                return fail("cannot read the level file " + path);
            }
            const std::string sha = sha256_hex(bytes);
            db->add_level_file(sha, bytes, now_ms());
            log_line("board " + sha + " for " + path);
        }
    } catch (const DatabaseUnavailable& e) {
        return fail(e.what());
    }

    const PageFiles page(o.page);
    if (page.size() == 0) {
        log_line("no page in " + o.page + ": serving the API only (--page DIR names the built page)");
    } else {
        log_line("page " + o.page + ": " + std::to_string(page.size()) + " files, build " + page.digest());
    }
    // Missing Landlock only draws a warning; the server still starts.
    if (!files_confined()) {
        log_line("this kernel has no Landlock: the game verifies within its limits and its own folder, "
                 "but may read other files");
    }

    ChildLimits limits;
    // The same number of seconds bounds both the CPU time and the wall time of each child.
    limits.cpu_seconds = o.verify_seconds;
    limits.wall_seconds = o.verify_seconds;
    Verifier verifier(o.game, o.replay, o.level_summary, tile_file, o.workers, static_cast<size_t>(o.queue), limits);

    httplib::Server server;
    const int threads = o.http_threads;
    // The library serves requests on exactly http_threads threads.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Headers and body go out in separate writes: without this the body
    // waits for the client's delayed acknowledgement, some 40 ms a request.
    server.set_tcp_nodelay(true);
    // The library would also share the port with any other process that
    // asks (SO_REUSEPORT): a second server started by mistake would take
    // half the connections instead of failing to start.
    server.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // A kept-alive connection serves at most 1000 requests and closes after 5 s idle.
    server.set_keep_alive_max_count(1000);
    server.set_keep_alive_timeout(5);
    // A key script of 1 MB, escaped as JSON, with room for the name.
    server.set_payload_max_length(3u << 20);
    serve_board(server, *db, verifier, page, o);

    // Binding before the stop thread starts means a taken port ends the program with an error and
    // no thread to join.
    if (!server.bind_to_port(o.listen_host, o.listen_port)) {
        return fail("cannot listen on " + o.listen_host + ":" + std::to_string(o.listen_port));
    }
    // stop_signals is copied into the thread; sigwait takes one of the signals blocked above, and
    // server.stop then makes listen_after_bind return.
    std::thread stopper([&server, stop_signals] {
        int which = 0;
        sigwait(&stop_signals, &which);
        log_line(std::string("stopping on ") + (which == SIGTERM ? "SIGTERM" : "SIGINT") +
                 ": finishing the requests and verifications under way");
        server.stop();
    });
    // A PostgreSQL database is logged by that word only, not by the URL given; an SQLite path is
    // logged as given.
    log_line("listening on http://" + o.listen_host + ":" + std::to_string(o.listen_port) + "/ with " +
             std::to_string(o.workers) + " verifiers, database " +
             (o.db.rfind("postgres", 0) == 0 ? "PostgreSQL" : o.db));
    {
        // The sweeper lives only while the server listens: its destructor stops and joins the
        // sweep thread as soon as listening ends.
        Sweeper sweeper(*db, o.run_expiry_s * 1000);
        server.listen_after_bind();
    }
    stopper.join();
    // Runs once the HTTP server has returned from listening and the stop thread has ended, so the
    // verifier is told to finish only after the server has stopped.
    verifier.finish();
    log_line("stopped");
    return 0;
}
