// Reading a file of the current directory as text: carriage returns dropped,
// a byte 0x1A ends the data. One file is open at a time.
#pragma once
#include <cstddef>
#include <cstdint>

// False when the file cannot be opened or read (missing, a directory, no
// permission) or is not a plain file (a pipe, a device).
bool abretexto(const char* nombre);

// Takes bytes held in memory as a file's contents, under the same rules
// (the level designer's checks and the fuzzers read this way).
void abretextobytes(const uint8_t* bytes, size_t largo);

// Reads a piece of a line like fgets: the characters up to and including the
// next newline, at most tam - 1 of them, then a terminating zero. Returns the
// number of characters stored, 0 when the data is exhausted.
int leepieza(char* buf, int tam);

// Reads up to n bytes; returns how many were read.
int leebloque(uint8_t* buf, int n);

void cierratexto();
