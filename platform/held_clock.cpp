// The held clock: an anchor that moves on by every stretch the game was held.
#include "platform/held_clock.h"

#include <atomic>
#include <time.h>

namespace {

// Only the game's thread writes; an audio thread may read. It reads the
// reasons first: while any holds the clock it leaves game time alone, and the
// anchor is moved before the last reason is cleared, so it never sees a stale
// anchor with the clock running.
std::atomic<int64_t> anchor{0}; // wall ns of game time 0, moved on by each hold
std::atomic<int64_t> held_since{0};
std::atomic<uint8_t> reasons{0};

}

int64_t wall_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void start_held_clock()
{
    reasons.store(0);
    anchor.store(wall_ns());
}

int64_t held_clock_ns()
{
    const uint8_t r = reasons.load(std::memory_order_acquire);
    const int64_t a = anchor.load(std::memory_order_acquire);
    return (r != 0 ? held_since.load(std::memory_order_relaxed) : wall_ns()) - a;
}

int64_t wall_deadline_ns(int64_t game_ns)
{
    const int64_t shift = reasons.load() != 0 ? wall_ns() - held_since.load() : 0;
    return anchor.load() + shift + game_ns;
}

void hold_clock(uint8_t reason)
{
    const uint8_t r = reasons.load();
    if (r == 0) {
        held_since.store(wall_ns());
    }
    reasons.store(static_cast<uint8_t>(r | reason), std::memory_order_release);
}

void release_clock(uint8_t reason)
{
    uint8_t r = reasons.load();
    if ((r & reason) == 0) {
        return;
    }
    r &= static_cast<uint8_t>(~reason);
    if (r == 0) {
        anchor.store(anchor.load() + wall_ns() - held_since.load(), std::memory_order_release);
    }
    reasons.store(r, std::memory_order_release);
}

uint8_t clock_holds()
{
    return reasons.load(std::memory_order_acquire);
}
