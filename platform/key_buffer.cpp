// The presses a device has taken, waiting for the run to collect them.
#include "platform/key_buffer.h"

#include <cstring>

namespace {

uint8_t pending[64];
int count = 0;

}

void buffer_key_press(const uint8_t* bytes, int length)
{
    // A press that would overflow the 64 bytes is dropped whole.
    if (count + length > static_cast<int>(sizeof pending)) {
        return;
    }
    std::memcpy(pending + count, bytes, static_cast<size_t>(length));
    count += length;
}

int take_buffered_keys(uint8_t* out, int max)
{
    int given = 0;
    while (given < count) {
        // A 0 leads an extended key, so it and its scan code are handed over together or not at
        // all.
        const int length = pending[given] == 0 ? 2 : 1;
        if (given + length > max) {
            break;
        }
        given += length;
    }
    std::memcpy(out, pending, static_cast<size_t>(given));
    // What was not taken moves to the front, keeping its order.
    std::memmove(pending, pending + given, static_cast<size_t>(count - given));
    count -= given;
    return given;
}

bool buffered_keys_waiting()
{
    return count > 0;
}

void clear_key_buffer()
{
    count = 0;
}
