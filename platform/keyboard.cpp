// The key queue: a script's stamped bytes, the keys typed on the device and a pilot's, read in order and told to a listener.
#include "platform/keyboard.h"

#include <algorithm>
#include <utility>

#include "platform/clock.h"
#include "platform/clock_control.h"
#include "platform/device.h"
#include "platform/keyboard_control.h"
#include "platform/pilot.h"
#include "platform/run_end.h"

namespace {

// Every byte of the run, read or still to come, with the stamp of its line.
StampedKeys queue;
size_t next_byte = 0;
size_t next_line = 0; // the line next_byte belongs to
bool live_keys = false;

// Live play keeps the machine's keyboard buffer: a press that finds 15
// others unread is lost, both bytes of an extended one.
constexpr int MAX_WAITING_PRESSES = 15;
int waiting_presses = 0;
bool scan_code_due = false;     // the device gave a 0 and its scan code is still to come
bool dropping_press = false;    // the press being taken did not fit
bool reading_scan_code = false; // the game has read a 0 and its scan code comes next

Pilot pilot = nullptr;
KeyListener key_listener = nullptr;
// The last game time at which the key-waiting test answered no: a byte
// queued later must not carry that stamp, or a replay would see it sooner.
int64_t refused_at = -1;

bool unread()
{
    return next_byte < queue.bytes.size();
}

void ask_pilot(bool blocking)
{
    if (pilot != nullptr && !unread()) {
        pilot(blocking);
    }
}

int64_t next_stamp()
{
    return queue.stamps[next_line];
}

uint8_t take_next()
{
    uint8_t b = queue.bytes[next_byte];
    next_byte++;
    if (next_byte >= queue.line_ends[next_line] && next_line + 1 < queue.line_ends.size()) {
        next_line++;
    }
    return b;
}

void append(uint8_t b, int64_t stamp)
{
    queue.bytes.push_back(b);
    queue.stamps.push_back(stamp);
    queue.line_ends.push_back(static_cast<uint32_t>(queue.bytes.size()));
    // The read position may have stopped on the last line when the queue ran dry.
    while (next_line + 1 < queue.line_ends.size() && next_byte >= queue.line_ends[next_line]) {
        next_line++;
    }
}

}

void reset_keyboard(StampedKeys&& keys, bool live)
{
    queue = std::move(keys);
    next_byte = 0;
    next_line = 0;
    live_keys = live;
    waiting_presses = 0;
    scan_code_due = false;
    dropping_press = false;
    reading_scan_code = false;
    refused_at = -1;
}

void collect_typed_keys()
{
    uint8_t typed[32];
    int n;
    do {
        n = device->take_keys(typed, static_cast<int>(sizeof typed));
        // While a script replays, what the player types is not the game's.
        if (!live_keys) {
            continue;
        }
        for (int i = 0; i < n; i++) {
            if (scan_code_due) {
                scan_code_due = false;
                if (!dropping_press) {
                    append(typed[i], game_time());
                }
                continue;
            }
            dropping_press = waiting_presses >= MAX_WAITING_PRESSES;
            if (!dropping_press) {
                append(typed[i], game_time());
                waiting_presses++;
            }
            scan_code_due = typed[i] == 0;
        }
    } while (n == static_cast<int>(sizeof typed));
}

bool peek_unread_key(int64_t& stamp, uint8_t& byte)
{
    if (!unread()) {
        return false;
    }
    stamp = next_stamp();
    byte = queue.bytes[next_byte];
    return true;
}

void set_pilot(Pilot p)
{
    pilot = p;
}

void listen_to_keys(KeyListener listener)
{
    key_listener = listener;
}

void queue_key(uint8_t b)
{
    int64_t stamp = std::max(game_time(), refused_at + 1);
    if (!queue.stamps.empty()) {
        stamp = std::max(stamp, queue.stamps.back());
    }
    append(b, stamp);
    extend_stop_for_key(stamp);
}

bool key_waiting()
{
    ask_pilot(false);
    const bool waiting = unread() && next_stamp() <= game_time();
    if (!waiting) {
        refused_at = game_time();
    }
    return waiting;
}

uint8_t read_key()
{
    ask_pilot(true);
    while (!unread()) {
        if (!live_keys) {
            // Nothing left to read: the script is over, and so is the run.
            throw RunEnd{0};
        }
        // In live play the clock follows the wall while the game waits for a key.
        advance_clock_to(device->wait_for_key());
        collect_typed_keys();
    }
    const int64_t stamp = next_stamp();
    if (stamp > game_time() || reaches_stop(stamp)) {
        device->sleep_until(clamp_to_stop(stamp));
        advance_clock_to(std::max(stamp, game_time()));
    }
    const uint8_t b = take_next();
    if (live_keys) {
        if (!reading_scan_code) {
            waiting_presses--;
        }
        reading_scan_code = b == 0;
    }
    if (key_listener != nullptr) {
        key_listener(stamp, b);
    }
    return b;
}

void discard_keys()
{
    while (key_waiting()) {
        read_key();
    }
}
