// Whole runs inside the test process.
#include "tests/support/in_process.h"

#include <gtest/gtest.h>

#include "platform/harness/run.h"

RunResult run_in_process(std::vector<std::string> args, int (*game_main)())
{
    // "zaldor" becomes argv[0], as a shell would give it.
    args.insert(args.begin(), "zaldor");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    // The pointers point into args, which outlives the call; argv ends with null as main's does.
    argv.push_back(nullptr);
    // Capture starts before the run, so out and err hold only this run's output.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = run_program(static_cast<int>(args.size()), argv.data(), game_main);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return {status, out, err};
}
