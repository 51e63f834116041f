// The key presses the window or the page has taken and the run has not collected yet. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// A press that does not fit is lost: the game is not reading, as with a full
// keyboard buffer.
void buffer_key_press(const uint8_t* bytes, int length);

// Hands over up to max bytes in order, never splitting an extended key's
// zero from its scan code. Returns how many.
int take_buffered_keys(uint8_t* out, int max);

bool buffered_keys_waiting();
void clear_key_buffer();
