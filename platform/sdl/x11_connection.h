// A cheap look at whether the window system has sent anything, so a quiet
// window is not pumped every frame. Private to the platform: the game never includes it.
#pragma once
#include <SDL.h>

// Finds the window system's connection; without one every look says yes.
void find_window_connection(SDL_Window* window);
void forget_window_connection();
// True when events may be waiting: queued already, or data on the connection.
bool window_events_may_wait();
