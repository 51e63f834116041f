// The program run as a process of its own: started, waited for with a deadline, its outputs kept apart.
#pragma once
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// A program started in a folder; standard output and error go to files there.
struct Process {
    pid_t pid = -1;
    std::string out_path;
    std::string err_path;
};

struct ProcessRun {
    bool finished = false;  // false: still running at the deadline, and killed
    int status = -1;        // the exit status, or 128 plus the signal that ended it
    bool signalled = false; // ended by a signal rather than by exit()
    std::string out;
    std::string err;
};

// Starts the program in folder with args; environment sets (or, with
// nullptr, removes) variables of its environment. Standard input is empty.
Process start_program(const std::string& folder, std::vector<std::string> args,
                      const std::vector<std::pair<const char*, const char*>>& environment = {});

// Waits for it at most seconds; killed if it outlives them, so a run that
// hangs fails the test instead of stalling it.
ProcessRun wait_for_program(const Process& p, int seconds);

ProcessRun run_as_process(const std::string& folder, std::vector<std::string> args,
                          const std::vector<std::pair<const char*, const char*>>& environment, int seconds);
