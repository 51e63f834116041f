// --shot: pictures of the shown page at chosen game times, and at the end of the run.
#pragma once
#include <cstdint>

constexpr int64_t SHOT_AT_END = -1; // end:FILE

void reset_shots();
// Creates the file now, so an unwritable name fails before the run.
bool add_shot(int64_t ms, const char* path);
// Takes every pending shot whose time is below t from the shown page.
void take_shots_before(int64_t t);
// The run is over: every shot still pending shows the final picture. False
// when one could not be written (the message has been printed).
bool finish_shots();
