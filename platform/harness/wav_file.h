// --wav: the speaker's square wave on game time, as a mono 16-bit 44100 Hz WAV file.
#pragma once
#include <cstdint>

// Creates the file with a header to be patched at the end; false when it cannot be written.
bool open_wav(const char* path);

// The speaker changes to hz (0: silent) at game time t: the samples of the
// tone sounding until then are written first.
void wav_tone(int64_t t, uint32_t hz);

// Writes the samples up to game time t and patches the header; false when
// writing failed. A no-op without a WAV file.
bool close_wav(int64_t t);
