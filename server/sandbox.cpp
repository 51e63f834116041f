// The confined child: forked, limited with setrlimit, its files fenced with Landlock, then the program; waited on through a pidfd with a deadline.
#include "server/sandbox.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <linux/landlock.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Asks the kernel once for its Landlock ABI version by calling create_ruleset with no attributes
// and the version flag. A failed call counts as 0, and the static keeps the answer for every later
// call, including files_confined().
int landlock_abi()
{
    static const int abi = [] {
        const long v = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
        return v < 0 ? 0 : static_cast<int>(v);
    }();
    return abi;
}

// The system folders and the program's own folder get these rights: read and run, never write.
constexpr uint64_t READ_FILES = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
constexpr uint64_t RUN_FILES = READ_FILES | LANDLOCK_ACCESS_FS_EXECUTE;
// These are the only rights that can be granted on a path that is not a directory, so allow()
// narrows a file's rule to them.
constexpr uint64_t FILE_ONLY =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE;

uint64_t every_access()
{
    // The first ABI's filesystem rights are consecutive bits ending at MAKE_SYM, so MAKE_SYM
    // shifted left, minus one, sets every one of them. REFER is added only when the kernel's ABI
    // is 2 or higher.
    uint64_t all = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
    if (landlock_abi() >= 2) {
        all |= LANDLOCK_ACCESS_FS_REFER;
    }
    return all;
}

void allow(int ruleset, const std::string& path, uint64_t access)
{
    // A path that cannot be opened adds no rule, so a system folder this machine lacks is passed
    // over. O_PATH names the path without asking for read rights on it.
    const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info;
    if (fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode)) {
        access &= FILE_ONLY;
    }
    struct landlock_path_beneath_attr rule = {};
    // Masked with every_access() so a rule grants no right that the ruleset does not handle.
    rule.allowed_access = access & every_access();
    rule.parent_fd = fd;
    syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    close(fd);
}

// The rules of one child, made before the fork: it only applies them.
int make_ruleset(const std::string& program, const std::string& folder)
{
    if (landlock_abi() < 1) {
        return -1;
    }
    struct landlock_ruleset_attr attributes = {};
    // Every known right is handled, so whatever the rules below do not allow is denied.
    attributes.handled_access_fs = every_access();
    const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (ruleset < 0) {
        return -1;
    }
    for (const char* system : {"/usr", "/lib", "/lib64", "/lib32", "/etc/ld.so.cache", "/etc/ld.so.preload"}) {
        allow(ruleset, system, RUN_FILES);
    }
    // The program's parent folder, e.g. "/opt/game/bin" for "/opt/game/bin/check".
    allow(ruleset, std::filesystem::path(program).parent_path().string(), RUN_FILES);
    allow(ruleset, folder, every_access());
    return ruleset;
}

// The soft limit is where the kernel acts; the hard limit is the most the child could raise it to.
void limit(int resource, rlim_t soft, rlim_t hard)
{
    const struct rlimit r = {soft, hard};
    setrlimit(resource, &r);
}

}

bool files_confined()
{
    return landlock_abi() >= 1;
}

ChildEnd run_confined(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                      const ChildLimits& limits)
{
    ChildEnd end;
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    char path_variable[] = "PATH=/usr/bin:/bin";
    char* environment[] = {path_variable, nullptr};

    // These are opened before the fork with O_CLOEXEC. dup2 clears close-on-exec on its copies, so
    // only descriptors 0 to 2 reach the program.
    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output_fd = open((folder + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int error_fd = open((folder + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int ruleset = make_ruleset(program, folder);
    // Taken before the fork so that the child can tell whether the parent died before its death
    // signal was set.
    const pid_t parent = getpid();
    // Forks only when all three files opened; otherwise pid is -1 and the result has started
    // false.
    const pid_t pid = null_fd >= 0 && output_fd >= 0 && error_fd >= 0 ? fork() : -1;
    if (pid == 0) {
        // Only calls that are safe between fork and exec from here on.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent exited before prctl, no death signal will ever come. The child has been
        // re-parented, so getppid differs and the child leaves.
        if (getppid() != parent) {
            _exit(126);
        }
        dup2(null_fd, 0);
        dup2(output_fd, 1);
        dup2(error_fd, 2);
        if (chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        // With cpu_seconds 10, SIGXCPU comes at 10 s of CPU and SIGKILL at 11 s.
        limit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpu_seconds), static_cast<rlim_t>(limits.cpu_seconds + 1));
        limit(RLIMIT_AS, limits.memory_bytes, limits.memory_bytes);
        limit(RLIMIT_FSIZE, limits.file_bytes, limits.file_bytes);
        limit(RLIMIT_NOFILE, 32, 32);
        limit(RLIMIT_CORE, 0, 0);
        // Required before an unprivileged landlock_restrict_self, and it keeps exec from granting
        // setuid rights.
        prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
        // When a ruleset exists but cannot be applied, the child exits 126 rather than run with
        // its files unconfined.
        if (ruleset >= 0 && syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
            _exit(126);
        }
        // Closes descriptor 3 and up, the ruleset and the original three included.
        syscall(SYS_close_range, 3, ~0u, 0);
        execve(program.c_str(), argv.data(), environment);
        // 127 means execve failed; 126 means the setup before it failed.
        _exit(127);
    }
    for (int fd : {null_fd, output_fd, error_fd, ruleset}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (pid < 0) {
        return end;
    }
    end.started = true;
    // A pidfd turns readable when the child exits, so poll waits for the end or the deadline:
    // wall_seconds 20 gives 20000 ms.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        struct pollfd p = {pidfd, POLLIN, 0};
        int r;
        do {
            r = poll(&p, 1, limits.wall_seconds * 1000);
        } while (r < 0 && errno == EINTR);
        // Zero means the deadline passed. The kill is followed by waitpid below, which reaps the
        // child either way.
        if (r == 0) {
            kill(pid, SIGKILL);
            end.killed_at_wall_limit = true;
        }
        close(pidfd);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // exit_status stays -1 and signal stays 0 unless the wait reports one of these.
    if (WIFEXITED(status)) {
        end.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}
