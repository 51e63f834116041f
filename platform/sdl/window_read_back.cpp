// What a window shows, read back as the page's colour numbers.
#include "platform/sdl/window_read_back.h"

#include <cstring>

#include "platform/graphics.h"
#include "platform/palette.h"
#include "platform/sdl/window_frame.h"

namespace {

// The window's pixels as 0xAARRGGBB words, w by h; empty when they cannot be
// had: only SDL's software renderer keeps what it presented (a graphics
// card's back buffer is undefined after a present), as the window's own
// pixels do where no renderer draws.
std::vector<uint32_t> window_words(SDL_Window* window, int& w, int& h)
{
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (renderer != nullptr) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "software") != 0 ||
            SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
            return {};
        }
        std::vector<uint32_t> words(static_cast<size_t>(w) * h);
        if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, words.data(), w * 4) != 0) {
            return {};
        }
        return words;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        return {};
    }
    w = surface->w;
    h = surface->h;
    std::vector<uint32_t> words(static_cast<size_t>(w) * h);
    if (SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch, SDL_PIXELFORMAT_ARGB8888,
                          words.data(), w * 4) != 0) {
        return {};
    }
    return words;
}

}

std::vector<uint8_t> read_back_picture(SDL_Window* window)
{
    int w = 0;
    int h = 0;
    const std::vector<uint32_t> read_back = window_words(window, w, h);
    if (read_back.empty()) {
        return {};
    }
    return picture_from_words(read_back, w, h);
}

std::vector<uint8_t> picture_from_words(const std::vector<uint32_t>& read_back, int w, int h)
{
    const SDL_Rect r = picture_frame(w, h);
    std::vector<uint8_t> picture(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        const int wy = r.y + static_cast<int>((2 * y + 1) * static_cast<int64_t>(r.h) / (2 * SCREEN_HEIGHT));
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            const int wx = r.x + static_cast<int>((2 * x + 1) * static_cast<int64_t>(r.w) / (2 * SCREEN_WIDTH));
            const uint32_t v = read_back[static_cast<size_t>(wy) * w + wx];
            int c = 0;
            while (c < 16 &&
                   (PALETTE[c][0] != ((v >> 16) & 255) || PALETTE[c][1] != ((v >> 8) & 255) ||
                    PALETTE[c][2] != (v & 255))) {
                c++;
            }
            picture[static_cast<size_t>(y) * SCREEN_WIDTH + x] = static_cast<uint8_t>(c);
        }
    }
    return picture;
}
