// The window's waits: to a deadline of game time, for a key, and for each pass of the wipe, presenting and handling events meanwhile. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// A new window: its events are looked at first, and the sound and the
// gamepads start once its first picture is up.
void reset_window_waits();

// The device's sleep_until, wait_for_key and show_now.
void sleep_until_in_window(int64_t t);
int64_t wait_for_key_in_window();
void show_now_in_window();
