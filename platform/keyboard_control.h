// What the run harness sets and asks of the key queue. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

#include "platform/harness/key_script.h"

// The queue starts with the script's keys. live: the player types on the
// device, and a blocking read with nothing queued waits for a key; otherwise
// an empty queue at a blocking read ends the run, as a spent script does.
void reset_keyboard(KeyScript&& script, bool live);

// Queues the keys typed on the device since the last call, stamped with the
// current game time, as the machine's keyboard buffer took them; drops them
// when the run is not live.
void collect_typed_keys();

// The oldest byte not read yet; false when every byte has been read.
bool peek_unread_key(int64_t& stamp, uint8_t& byte);
