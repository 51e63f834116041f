// A virtual X server for the tests that need a real window: one per suite, made the DISPLAY while it runs.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// A fixture whose tests are skipped when the server cannot be started.
class XvfbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        server = fork();
        if (server == 0) {
            close(ready[0]);
            int null_fd = open("/dev/null", O_WRONLY);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        char c;
        while (server > 0 && read(ready[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ready[0]);
        if (number.empty()) {
            TearDownTestSuite();
            return;
        }
        display = ":" + number;
        const char* before = std::getenv("DISPLAY");
        previous_display = before != nullptr ? before : "";
        setenv("DISPLAY", display.c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        server = -1;
        if (!display.empty()) {
            if (previous_display.empty()) {
                unsetenv("DISPLAY");
            } else {
                setenv("DISPLAY", previous_display.c_str(), 1);
            }
        }
        display.clear();
    }

    // A fixture that does more first calls this, and stops when IsSkipped().
    void SetUp() override
    {
        if (display.empty()) {
            GTEST_SKIP() << "Xvfb is not installed or did not start";
        }
    }

    inline static pid_t server = -1;
    inline static std::string display; // the server's display, empty when none runs
    inline static std::string previous_display;
};
