// Writing pictures of colour numbers as PNG files with the 16-colour palette.
#pragma once
#include <cstdint>

// The colour number of a see-through pixel, for write_png_with_clear.
constexpr uint8_t CLEAR_COLOUR = 16;

// colours: width x height colour numbers 0 to 15, row-major. False (with
// errno telling why) when the file cannot be written.
bool write_png(const char* path, const uint8_t* colours, int width, int height);

// The same, with CLEAR_COLOUR allowed for a transparent pixel: an 8-bit
// palette image, as icons are drawn over any desktop.
bool write_png_with_clear(const char* path, const uint8_t* colours, int width, int height);
