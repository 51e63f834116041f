// Where the 640x350 picture sits in a window of any size. Private to the platform: the game never includes it.
#pragma once
#include <SDL.h>

#include <cstdint>

// The largest 4:3 rectangle centred in w x h: the picture keeps the shape of
// the monitors it was made for, each pixel taller than wide, with black bars
// filling the rest.
inline SDL_Rect picture_frame(int w, int h)
{
    SDL_Rect r;
    if (static_cast<int64_t>(w) * 3 > static_cast<int64_t>(h) * 4) {
        r.h = h;
        r.w = static_cast<int>(static_cast<int64_t>(h) * 4 / 3);
    } else {
        r.w = w;
        r.h = static_cast<int>(static_cast<int64_t>(w) * 3 / 4);
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}
