// The end of a run wherever the game is: the stop rules of a scripted run, or the window closed. Private to the platform: the game never includes it.
#pragma once

// Thrown by the platform and caught by the run harness; carries the exit status.
struct RunEnd {
    int status;
    // The window was closed or destroyed: nothing in the keys says so, so a
    // recording must note where the run ended.
    bool by_window = false;
};
