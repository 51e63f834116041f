// The signal that asked the run to end, noted by its handler and acted on where the run waits.
#include "platform/run_end.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t end_signal = 0;

}

void note_end_signal(int signal)
{
    end_signal = signal;
}

void forget_end_signal()
{
    end_signal = 0;
}

void end_run_if_signalled()
{
    if (end_signal != 0) {
        // As shells expect of a program a signal ended.
        throw RunEnd{128 + end_signal, true};
    }
}
