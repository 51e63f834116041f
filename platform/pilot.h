// The pilot: a routine that feeds the key queue from inside a scripted run, for in-process bots.
//
// A headless run (or a window replay) reads its keys from the script. When
// the game tests for a key or waits for one and every byte of the script has
// been read, the pilot, if one is installed, is asked first; it may look at
// the game and the shown page and queue bytes with queue_key. The bytes join
// the script exactly as if it had held them, so the game reads them one by
// one through the same queue a player's keys take, and --record writes them.
// A blocking read that still finds nothing queued ends the run, as a spent
// script does. Live play never asks the pilot.
#pragma once
#include <cstdint>

// blocking: true for a blocking read, false for a key-waiting test.
using Pilot = void (*)(bool blocking);

// Installs p for the runs that follow; nullptr removes it.
void set_pilot(Pilot p);

// Queues one byte, after every byte already in the queue, stamped with the
// current game time; or with the next millisecond when the key-waiting test
// has already answered no at this time, so that a replay of the recording
// sees the byte exactly when the game did. A blocking read then waits for it.
void queue_key(uint8_t b);
