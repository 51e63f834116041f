// The keyboard as the game sees it: a waiting test and unbuffered byte reads.
#pragma once
#include <cstdint>

// True when the oldest unread byte has become visible at the current game time.
bool key_waiting();

// Blocking read of one byte; an extended key gives 0 and then its scan code.
uint8_t read_key();

// Reads and drops every byte waiting now.
void discard_keys();
