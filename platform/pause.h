// The player's pause, the same in the window and the page: it holds the clock, and what is typed meanwhile is not the game's. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// The player paused (the Pause key, the page's button).
bool paused();

// Pauses, or plays on; true when the game is now paused.
bool toggle_pause();

// A press of the player's, into the key buffer; lost while paused.
void press_unless_paused(const uint8_t* bytes, int length);
