// The program's flow: start-up, the closing level, games until the player quits.
#pragma once

// Returns the exit status: 0 quit from the menu, 1 the data files failed to
// load, 2 no display.
int program_main();
