// Game time: the game's waits on any device, and the stop of a scripted run at its time limit.
#include "platform/clock.h"

#include <algorithm>

#include "platform/clock_control.h"
#include "platform/device.h"
#include "platform/harness/shots.h"
#include "platform/keyboard_control.h"
#include "platform/run_end.h"

namespace {

int64_t now = 0;
int64_t stop_at = NO_LIMIT;
int64_t until_limit = NO_LIMIT; // the earliest of until and just past ended_at
int64_t end_mark = NO_LIMIT;
bool scripted_run = false;

}

void reset_clock(bool scripted, int64_t last_key_stamp, int64_t until, int64_t ended_at)
{
    now = 0;
    scripted_run = scripted;
    end_mark = ended_at;
    until_limit = ended_at < until ? ended_at + 1 : until;
    stop_at = until_limit;
    if (scripted) {
        stop_at = std::min(stop_at, last_key_stamp + IDLE_STOP_MS);
    }
}

void extend_stop_for_key(int64_t stamp)
{
    if (!scripted_run) {
        return;
    }
    stop_at = std::max(stop_at, std::min(stamp + IDLE_STOP_MS, until_limit));
}

void advance_clock_to(int64_t t)
{
    if (t >= stop_at) {
        // The picture of the last moment before the stop is what pending shots show.
        take_shots_before(stop_at);
        now = end_mark != NO_LIMIT && stop_at == end_mark + 1 ? end_mark : stop_at;
        throw RunEnd{0};
    }
    if (t > now) {
        take_shots_before(t);
        now = t;
    }
}

int64_t scheduled_stop()
{
    return stop_at;
}

int64_t clamp_to_stop(int64_t t)
{
    return std::min(t, stop_at);
}

bool reaches_stop(int64_t t)
{
    return t >= stop_at;
}

void wait_ms(uint16_t ms)
{
    const int64_t deadline = now + ms;
    // An absolute deadline: what drawing cost is taken from the sleep, not added to it.
    device->sleep_until(clamp_to_stop(deadline));
    advance_clock_to(deadline);
    collect_typed_keys();
}

int64_t game_time()
{
    return now;
}
