// The keyboard as the game sees it: a waiting test and unbuffered byte reads.
#pragma once
#include <cstdint>

// True when the oldest unread byte has become visible at the current game time.
bool hayteclas();

// Blocking read of one byte; an extended key gives 0 and then its scan code.
uint8_t leetecla();

// Reads and drops every byte waiting now.
void descartateclas();
