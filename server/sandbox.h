// A program run in a child process that can do little harm: resource limits, a folder of its own, no other files to write, a wall-clock kill.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ChildLimits {
    int cpu_seconds = 10;
    uint64_t memory_bytes = 512ull << 20; // address space
    uint64_t file_bytes = 256ull << 20;   // the largest file it may write
    int wall_seconds = 20;
};

struct ChildEnd {
    bool started = false; // false: it could not be started at all
    bool killed_at_wall_limit = false;
    int exit_status = -1; // when it exited
    int signal = 0;       // when a signal ended it (SIGXCPU, SIGKILL at the CPU limit...)
};

// Whether the kernel confines children's files (Landlock); said once at start.
bool files_confined();

// Runs program with args (args[0] is its name) in folder, which it may read
// and write; elsewhere it may only read and run the system's libraries and
// the program's own folder. Standard input is /dev/null, standard output
// and error go to folder/stdout and folder/stderr. Returns once it ended.
ChildEnd run_confined(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                      const ChildLimits& limits);
