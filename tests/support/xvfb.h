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
class ConXvfb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        int tubo[2];
        if (pipe(tubo) != 0) {
            return;
        }
        servidor = fork();
        if (servidor == 0) {
            close(tubo[0]);
            int nulo = open("/dev/null", O_WRONLY);
            dup2(nulo, 1);
            dup2(nulo, 2);
            std::string fd = std::to_string(tubo[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(tubo[1]);
        // The server writes its display number once it accepts clients.
        std::string numero;
        char c;
        while (servidor > 0 && read(tubo[0], &c, 1) == 1 && c != '\n') {
            numero += c;
        }
        close(tubo[0]);
        if (numero.empty()) {
            TearDownTestSuite();
            return;
        }
        pantalla = ":" + numero;
        const char* antes = std::getenv("DISPLAY");
        displayanterior = antes != nullptr ? antes : "";
        setenv("DISPLAY", pantalla.c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        if (servidor > 0) {
            kill(servidor, SIGTERM);
            waitpid(servidor, nullptr, 0);
        }
        servidor = -1;
        if (!pantalla.empty()) {
            if (displayanterior.empty()) {
                unsetenv("DISPLAY");
            } else {
                setenv("DISPLAY", displayanterior.c_str(), 1);
            }
        }
        pantalla.clear();
    }

    // A fixture that does more first calls this, and stops when IsSkipped().
    void SetUp() override
    {
        if (pantalla.empty()) {
            GTEST_SKIP() << "Xvfb is not installed or did not start";
        }
    }

    inline static pid_t servidor = -1;
    inline static std::string pantalla;          // the server's display, empty when none runs
    inline static std::string displayanterior;
};
