// Clearing full rows and settling the lasting bricks.
#pragma once
#include <cstdint>

// Flashes and removes the full rows, settles, repaints; returns the rows removed.
int16_t borralineas();

// Lets every lasting brick (9) drop through the holes under it, then repaints.
void reajuste();
