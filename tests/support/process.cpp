// The program run as a process of its own.
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/fixtures.h"

// The caller's args are copied, so the binary can be put first as argv[0]. The parent gets the pid
// back at once and never waits here.
Process start_program(const std::string& folder, std::vector<std::string> args,
                      const std::vector<std::pair<const char*, const char*>>& environment)
{
    args.insert(args.begin(), ZALDOR_BINARY);
    Process p;
    p.out_path = folder + "/.out";
    p.err_path = folder + "/.err";
    p.pid = fork();
    // Only the child runs this branch. It exits 126 when the folder cannot be entered and 127 when
    // exec fails, and the parent sees these as status.
    if (p.pid == 0) {
        if (chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        // Variables are set or removed in the child only, so the test process's own environment is
        // untouched.
        for (const auto& [name, value] : environment) {
            if (value == nullptr) {
                unsetenv(name);
            } else {
                setenv(name, value, 1);
            }
        }
        int o = open(p.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(p.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(o, 1);
        dup2(e, 2);
        // Standard input comes from /dev/null, so any read sees end of file at once.
        dup2(null_fd, 0);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // execv returns only on failure. _exit skips the atexit handlers and stdio flushes
        // inherited from the test process.
        _exit(127);
    }
    return p;
}

// The child is polled every 10 ms with WNOHANG until it ends or the deadline passes.
ProcessRun wait_for_program(const Process& p, int seconds)
{
    ProcessRun r;
    int st = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pid_t ended = 0;
    while ((ended = waitpid(p.pid, &st, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child still running at the deadline is killed and then reaped with a blocking wait.
    // finished stays false and status stays -1.
    if (ended == 0) {
        kill(p.pid, SIGKILL);
        waitpid(p.pid, &st, 0);
    } else {
        r.finished = true;
        r.signalled = WIFSIGNALED(st);
        // A child ended by SIGKILL (9) gives status 137.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    // Both output files are read whether the child ended or was killed.
    r.out = read_file(p.out_path);
    r.err = read_file(p.err_path);
    return r;
}

ProcessRun run_as_process(const std::string& folder, std::vector<std::string> args,
                          const std::vector<std::pair<const char*, const char*>>& environment, int seconds)
{
    return wait_for_program(start_program(folder, std::move(args), environment), seconds);
}
