// What the run harness sets and asks of the key queue, and what it hears of the keys read. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>
#include <vector>

// Key bytes in lines, each line with the game time it is due. Lines with the
// same stamp stay apart; byte i belongs to the first line whose end is past i.
struct StampedKeys {
    std::vector<uint8_t> bytes;
    std::vector<int64_t> stamps;     // one per key line
    std::vector<uint32_t> line_ends; // end of each key line in bytes
};

// The queue starts with these keys. live: the player types on the device,
// and a blocking read with nothing queued waits for a key; otherwise an
// empty queue at a blocking read ends the run, as a spent script does.
void reset_keyboard(StampedKeys&& keys, bool live);

// Queues the keys typed on the device since the last call, stamped with the
// current game time, as the machine's keyboard buffer took them; drops them
// when the run is not live.
void collect_typed_keys();

// The oldest byte not read yet; false when every byte has been read.
bool peek_unread_key(int64_t& stamp, uint8_t& byte);

// Hears each byte the game reads, with the stamp of its line.
using KeyListener = void (*)(int64_t stamp, uint8_t byte);

// nullptr stops listening.
void listen_to_keys(KeyListener listener);
