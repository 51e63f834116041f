// The data files read from any open text source: the files, or bytes held in memory for the checks and the fuzzers.
//
// Bytes in memory are opened with open_text_bytes of platform/textfile.h.
#pragma once
#include <cstddef>
#include <cstdint>

// The tiles from the open text: 32 records of 102 bytes; what the data does
// not reach is left as it was (zero after clear_tiles). Returns how many
// bytes the data gave, at most the 3264 of the records.
void clear_tiles();
int read_open_tile_file();

// The statements of the open level file into the level table: the progress
// line, the messages, lastlevel. Every record must hold the defaults
// (set_default_settings) when it starts. Returns the error count.
int32_t read_open_level_file();

// The whole loader over two buffers, as if both files were there.
int32_t load_from_memory(const uint8_t* tile_data, size_t tile_size, const uint8_t* level_data, size_t level_size);
