// The arrow cluster played as the keypad in a game while the player's keys are the default ones, the keypad's digits.
// Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

#include "platform/settings.h"

// The key map is the default one: the keypad's digits play.
bool default_key_map(const PlayerSettings& settings);

// A device follows, from the trace's events, whether a game is being played,
// from its open to its close.
void follow_the_game();
void stop_following_the_game();

// The bytes of a key press as the game gets them. Keyboards without a
// keypad abound, and the default keys are all on it: in a game, while the
// key map is the default one, an arrow gives the keypad's digit for its
// move instead of its own two bytes (left 4, right 6, down 2, up 5, which
// turns the piece), so the game reads, and a recording keeps, exactly what
// the keypad gives. At the menu and on the key definition screen an arrow
// is itself. Returns how many bytes there are now.
int arrows_as_keypad(uint8_t bytes[2], int n);
