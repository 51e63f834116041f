// What a window shows, read back as the page's colour numbers: the capture a test asks for, and the tests' own look. Private to the platform: the game never includes it.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

// What the window shows, brought back to 640x350 colour numbers: one sample
// at the middle of each pixel's patch in the picture's frame; a sample off
// the palette reads as 16. Empty when it cannot be read back.
std::vector<uint8_t> read_back_picture(SDL_Window* window);
// The same from a window's pixels as 0xAARRGGBB words, w by h.
std::vector<uint8_t> picture_from_words(const std::vector<uint32_t>& words, int w, int h);
