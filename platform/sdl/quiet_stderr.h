// Standard error kept quiet while SDL probes a device: the game's only word on a missing display is its own. Private to the platform: the game never includes it.
#pragma once
#include <fcntl.h>
#include <unistd.h>

class QuietStderr {
public:
    QuietStderr()
    {
        saved_ = dup(2);
        const int null_fd = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null_fd >= 0) {
            dup2(null_fd, 2);
        }
        if (null_fd >= 0) {
            close(null_fd);
        }
    }

    ~QuietStderr()
    {
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }

    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};
