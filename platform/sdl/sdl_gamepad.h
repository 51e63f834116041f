// Gamepads through SDL's game controller API, hot-plugged: their buttons give the bytes of the keys the player set. Private to the platform: the game never includes it.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/settings.h"

// Starts watching for gamepads (those already plugged in arrive as events).
void open_gamepads();
void close_gamepads();
// Some gamepad is open: its events come from no file the window waits on,
// so the window looks for them at every wake.
bool gamepads_open();

// Handles a gamepad's event: plugged in, pulled out, a button. Returns the
// bytes a pressed button gives (0 for everything else).
int handle_gamepad_event(const SDL_Event& ev, uint8_t out[2]);

// The bytes a button gives with these settings: the d-pad moves, the face
// buttons turn and mirror, Start is the space bar and Back the quit key; 0 for
// any other button.
int gamepad_button_bytes(SDL_GameControllerButton button, const PlayerSettings& settings, uint8_t out[2]);
