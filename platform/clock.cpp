// Game time: how it moves on, told to a listener, and the stop of a scripted run at its time limit.
#include "platform/clock.h"

#include <algorithm>

#include "platform/clock_control.h"
#include "platform/run_end.h"

namespace {

int64_t now = 0;
int64_t stop_at = NO_LIMIT;
int64_t until_limit = NO_LIMIT; // the earliest of until and just past ended_at
int64_t end_mark = NO_LIMIT;
bool scripted_run = false;
ClockListener listener = nullptr;

void tell_listener(int64_t t)
{
    if (listener != nullptr) {
        listener(t);
    }
}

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

void listen_to_clock(ClockListener l)
{
    listener = l;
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
    end_run_if_signalled();
    if (t >= stop_at) {
        // The last moment before the stop is what the run's outputs show of it.
        tell_listener(stop_at);
        now = end_mark != NO_LIMIT && stop_at == end_mark + 1 ? end_mark : stop_at;
        throw RunEnd{0};
    }
    if (t > now) {
        tell_listener(t);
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

int64_t game_time()
{
    return now;
}
