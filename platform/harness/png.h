// Writing pictures of colour numbers as PNG files with the 16-colour palette.
#pragma once
#include <cstdint>

// colours: width x height colour numbers 0 to 15, row-major. False (with
// errno telling why) when the file cannot be written.
bool write_png(const char* path, const uint8_t* colours, int width, int height);
