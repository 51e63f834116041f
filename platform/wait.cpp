// The game's wait: the device sleeps, game time moves on, and the keys typed meanwhile join the queue.
#include "platform/clock.h"
#include "platform/clock_control.h"
#include "platform/device.h"
#include "platform/keyboard_control.h"

void wait_ms(uint16_t ms)
{
    const int64_t deadline = game_time() + ms;
    // An absolute deadline: what drawing cost is taken from the sleep, not added to it.
    device->sleep_until(clamp_to_stop(deadline));
    advance_clock_to(deadline);
    collect_typed_keys();
}
