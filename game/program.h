// The program's flow: start-up, the closing level, games until the player quits.
#pragma once
#include <cstdint>

// The data files read as start-up reads them, into an emptied level table:
// the loader's messages and, when there are errors, their total. Returns the
// error count. The level designer's check shares it, so it prints the same.
int32_t load_data_files();

// Returns the exit status: 0 quit from the menu, 1 the data files failed to
// load, 2 no display.
int program_main();
