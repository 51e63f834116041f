// Where the 640x350 picture sits in a window of any size, and the size the window opens at. Private to the platform: the game never includes it.
#pragma once
#include <SDL.h>

#include <cmath>
#include <cstdint>

// The picture's pixels were 1.37 times as tall as wide on the 4:3 monitors
// it was made for.
constexpr double PIXEL_SHAPE = 480.0 / 350.0;

// The size of the picture drawn with whole window pixels for each of its
// pixels, as the page draws it: the most rows for each of the picture's
// rows that fit in w x h, and for each column as many across as keep the
// pixel nearest its old shape, never wider than tall nor more than twice as
// tall. False when not even one window pixel for each fits.
inline bool whole_pixel_size(int w, int h, int& picture_w, int& picture_h)
{
    for (int down = h / 350; down >= 1; down--) {
        int best = 0;
        for (int across = (down + 1) / 2; across <= down && across * 640 <= w; across++) {
            if (best == 0 ||
                std::fabs(std::log(static_cast<double>(down) / across / PIXEL_SHAPE)) <
                    std::fabs(std::log(static_cast<double>(down) / best / PIXEL_SHAPE))) {
                best = across;
            }
        }
        if (best > 0) {
            picture_w = 640 * best;
            picture_h = 350 * down;
            return true;
        }
    }
    return false;
}

// The picture centred in w x h with black bars around it: at whole pixels,
// so every line of every letter shows alike; in a window too small for
// that (the window never is, but a screen may be), the largest 4:3 that fits.
inline SDL_Rect picture_frame(int w, int h)
{
    SDL_Rect r;
    if (!whole_pixel_size(w, h, r.w, r.h)) {
        if (static_cast<int64_t>(w) * 3 > static_cast<int64_t>(h) * 4) {
            r.h = h;
            r.w = static_cast<int>(static_cast<int64_t>(h) * 4 / 3);
        } else {
            r.w = w;
            r.h = static_cast<int>(static_cast<int64_t>(w) * 3 / 4);
        }
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

// The window's smallest size: one window pixel for each of the picture's,
// below which lines of the letters would be dropped ("LEVEL" read "_EVE_").
constexpr int SMALLEST_WINDOW_W = 640;
constexpr int SMALLEST_WINDOW_H = 350;

// The window opens at the largest whole-pixel picture that fits in a usable
// area of the desktop w x h with room for a title bar.
constexpr int TITLE_BAR_ROOM = 40;
inline SDL_Point opening_size(int w, int h)
{
    SDL_Point size{SMALLEST_WINDOW_W, SMALLEST_WINDOW_H};
    whole_pixel_size(w, h - TITLE_BAR_ROOM, size.x, size.y);
    return size;
}
