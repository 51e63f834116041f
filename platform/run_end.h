// The end of a run wherever the game is: the stop rules of a scripted run, the window closed, or a signal.
// Private to the platform: the game never includes it.
#pragma once

// Thrown by the platform and caught by the run harness; carries the exit status.
struct RunEnd {
    int status;
    // Something outside ended the run (the window closed or destroyed, a
    // signal): nothing in the keys says so, so a recording must note where
    // the run ended.
    bool from_outside = false;
};

// A signal asked the run to end: safe to call from a signal handler. The
// run ends at its next wait, with exit status 128 plus the signal's number.
void note_end_signal(int signal);
// Forgets a signal noted by an earlier run in this process.
void forget_end_signal();
// Throws RunEnd for the signal noted, if any.
void end_run_if_signalled();
