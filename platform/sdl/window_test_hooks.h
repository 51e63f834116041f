// What the window does for its tests: a capture of the picture on request. Private to the platform: the game never includes it.
#pragma once
#include <SDL.h>

// When ZALDOR_WINDOW_CAPTURE names a file, writes there what the window
// shows, as the page's colour numbers in a PNG, before the window closes.
// Nothing is written if a sample is not a palette colour.
void capture_window_if_asked(SDL_Window* window);
