// Reading PNG files back in tests, through libpng: any kind of PNG, as 8-bit RGB.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 0;   // as stored in the file
    int colour_type = 0; // as stored: 2 RGB, 3 palette
    std::vector<uint8_t> rgb;
};

// False with a reason in error when the file is missing or not a sound PNG
// (libpng checks every CRC and the zlib stream).
bool read_png(const std::string& path, Picture& picture, std::string& error);
