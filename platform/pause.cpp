// The player's pause: a hold of the clock, and a key buffer closed to the player meanwhile.
#include "platform/pause.h"

#include "platform/held_clock.h"
#include "platform/key_buffer.h"

bool paused()
{
    return (clock_holds() & HELD_BY_PAUSE) != 0;
}

bool toggle_pause()
{
    if (paused()) {
        release_clock(HELD_BY_PAUSE);
    } else {
        hold_clock(HELD_BY_PAUSE);
    }
    return paused();
}

void press_unless_paused(const uint8_t* bytes, int length)
{
    if (!paused()) {
        buffer_key_press(bytes, length);
    }
}
