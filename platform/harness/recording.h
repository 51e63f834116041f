// --record: every key byte the game read, with its stamp, as a key script that replays the run.
#pragma once
#include <cstdint>

// Creates the file and writes the seed line; false when it cannot be written.
bool open_recording(const char* path, uint16_t seed);

// One byte read by the game at game time stamp; nothing when no recording is open.
void record_key(int64_t stamp, uint8_t byte);

// The window ended the run at game time t: the file ends by saying so.
void mark_recording_end(int64_t t);

// Finishes the file; false when writing it failed. A no-op without a recording.
bool close_recording();
