// The window's events: keys and text into the key buffer, the gamepads, the help, pause and full screen, the window closed. Private to the platform: the game never includes it.
#pragma once
#include <SDL.h>

// Forgets what was half read of the keys, and leaves full screen: a new window.
void reset_window_input(SDL_Window* window);

// Handles every event waiting. Throws RunEnd when the window was closed or
// destroyed, or a signal asked for the end.
void handle_window_events();
