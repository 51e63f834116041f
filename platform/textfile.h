// Reading a data file as text, one at a time: carriage returns dropped, a byte 0x1A ends the data.
#pragma once
#include <cstddef>
#include <cstdint>

// A plain name is looked for in the run's data folders, the current one
// first; a path is opened as it is. False when the file cannot be opened or
// read (missing, a directory, no permission) or is not a plain file (a pipe,
// a device).
bool open_text_file(const char* name);

// Takes bytes held in memory as a file's contents, under the same rules
// (the level designer's checks and the fuzzers read this way).
void open_text_bytes(const uint8_t* bytes, size_t length);

// Reads a piece of a line like fgets: the characters up to and including the
// next newline, at most size - 1 of them, then a terminating zero. Returns the
// number of characters stored, 0 when the data is exhausted.
int read_line_piece(char* buf, int size);

// Reads up to n bytes; returns how many were read.
int read_block(uint8_t* buf, int n);

void close_text_file();
