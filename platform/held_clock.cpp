// The held clock: an anchor that moves on by every stretch the game was held, and the recent stretches themselves.
#include "platform/held_clock.h"

#include <algorithm>
#include <atomic>

#include <time.h>

namespace {

// Only the game's thread writes; an audio thread may read. Every write is
// framed by a sequence number that is odd while it lasts, and a reader that
// saw it change reads again, so it never mixes two states.
std::atomic<uint32_t> sequence{0};
std::atomic<int64_t> anchor{0}; // wall ns of game time 0, moved on by each hold
std::atomic<int64_t> held_since{0};
std::atomic<uint8_t> reasons{0};

// The last stretches the clock was held, so game time can be told at a wall
// time just past: the sound plays what the game played a moment ago.
constexpr int KEPT_HOLDS = 16;
std::atomic<int64_t> hold_starts[KEPT_HOLDS];
std::atomic<int64_t> hold_ends[KEPT_HOLDS];
std::atomic<uint32_t> holds_kept{0}; // how many have ended, the newest at (holds_kept - 1) % KEPT_HOLDS

struct State {
    int64_t anchor;
    int64_t held_since;
    uint8_t reasons;
};

void begin_write()
{
    sequence.fetch_add(1, std::memory_order_acq_rel);
}

void end_write()
{
    sequence.fetch_add(1, std::memory_order_release);
}

// Reads a consistent state; extra reads what the caller needs under the same sequence.
template <typename Extra> State read_state(Extra extra)
{
    for (;;) {
        const uint32_t before = sequence.load(std::memory_order_acquire);
        if ((before & 1) != 0) {
            continue;
        }
        State s{anchor.load(std::memory_order_relaxed), held_since.load(std::memory_order_relaxed),
                reasons.load(std::memory_order_relaxed)};
        extra(s);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) == before) {
            return s;
        }
    }
}

int64_t game_ns_of(const State& s, int64_t now)
{
    return (s.reasons != 0 ? s.held_since : now) - s.anchor;
}

}

int64_t wall_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void start_held_clock()
{
    begin_write();
    reasons.store(0, std::memory_order_relaxed);
    anchor.store(wall_ns(), std::memory_order_relaxed);
    holds_kept.store(0, std::memory_order_relaxed);
    end_write();
}

int64_t held_clock_ns()
{
    const int64_t now = wall_ns();
    return game_ns_of(read_state([](State&) {}), now);
}

int64_t held_clock_ns_at(int64_t wall)
{
    const int64_t now = wall_ns();
    if (wall > now) {
        wall = now;
    }
    // Game time now, less the wall time since then that was not held.
    int64_t held_meanwhile = 0;
    const State s = read_state([&](const State& state) {
        held_meanwhile = 0;
        if (state.reasons != 0) {
            held_meanwhile += now - std::max(state.held_since, wall);
        }
        const uint32_t kept = holds_kept.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < kept && i < KEPT_HOLDS; i++) {
            const uint32_t at = (kept - 1 - i) % KEPT_HOLDS;
            const int64_t end = hold_ends[at].load(std::memory_order_relaxed);
            if (end <= wall) {
                break;
            }
            held_meanwhile += end - std::max(hold_starts[at].load(std::memory_order_relaxed), wall);
        }
    });
    return game_ns_of(s, now) - (now - wall) + held_meanwhile;
}

int64_t wall_deadline_ns(int64_t game_ns)
{
    const State s = read_state([](State&) {});
    // Only a hold moves the deadline on with the wall clock; the game asks
    // this after every 1 ms wait, so the clock is read only then.
    const int64_t shift = s.reasons != 0 ? wall_ns() - s.held_since : 0;
    return s.anchor + shift + game_ns;
}

void hold_clock(uint8_t reason)
{
    const uint8_t r = reasons.load(std::memory_order_relaxed);
    begin_write();
    if (r == 0) {
        held_since.store(wall_ns(), std::memory_order_relaxed);
    }
    reasons.store(static_cast<uint8_t>(r | reason), std::memory_order_relaxed);
    end_write();
}

void release_clock(uint8_t reason)
{
    uint8_t r = reasons.load(std::memory_order_relaxed);
    if ((r & reason) == 0) {
        return;
    }
    r &= static_cast<uint8_t>(~reason);
    begin_write();
    if (r == 0) {
        const int64_t now = wall_ns();
        const int64_t since = held_since.load(std::memory_order_relaxed);
        anchor.store(anchor.load(std::memory_order_relaxed) + now - since, std::memory_order_relaxed);
        const uint32_t kept = holds_kept.load(std::memory_order_relaxed);
        hold_starts[kept % KEPT_HOLDS].store(since, std::memory_order_relaxed);
        hold_ends[kept % KEPT_HOLDS].store(now, std::memory_order_relaxed);
        holds_kept.store(kept + 1, std::memory_order_relaxed);
    }
    reasons.store(r, std::memory_order_relaxed);
    end_write();
}

uint8_t clock_holds()
{
    return reasons.load(std::memory_order_acquire);
}
