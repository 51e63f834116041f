// The window's waits: absolute deadlines met on a grid of game time, a frame for each present, and the window looked at only when it may have spoken.
#include "platform/sdl/window_waits.h"

#include <algorithm>

#include "platform/held_clock.h"
#include "platform/key_buffer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/window_events.h"
#include "platform/sdl/window_picture.h"
#include "platform/sdl/x11_connection.h"

namespace {

// Events not on the window's connection (gamepads plugged in) are looked for this often.
constexpr int64_t PUMP_AT_LEAST_EVERY = 250 * NS_PER_MS;

int64_t next_pump = 0;
bool connection_spoke = true; // a wait ended on data from the window since its events were last handled
bool audio_and_gamepads_opened = false;
int64_t audio_and_gamepads_due = NEVER; // a frame after the first picture, until they are opened

void handle_events()
{
    handle_window_events();
    next_pump = wall_ns() + (gamepads_open() ? wake_grid_ns() : PUMP_AT_LEAST_EVERY);
    connection_spoke = false;
}

// Most wakes bring nothing from the window; pumping SDL's events costs
// several system calls. Every sleep waits on the connection too, so the wait
// itself tells whether the window spoke.
void handle_events_if_any(int64_t now)
{
    if (now >= next_pump || connection_spoke || window_events_buffered()) {
        handle_events();
    }
}

// The sound and the gamepads start a frame after the first picture:
// opening the audio device and looking for gamepads take a while, and the
// player waits for the picture first, then for the window system to show it.
// The game makes no sound that early.
void open_audio_and_gamepads_when_due(int64_t now)
{
    if (now >= audio_and_gamepads_due) {
        audio_and_gamepads_opened = true;
        audio_and_gamepads_due = NEVER;
        open_audio();
        open_gamepads();
    }
}

// Sleeps until wake, or until the window has something to say.
void wait_until(int64_t wake)
{
    const int64_t now = wall_ns();
    open_audio_and_gamepads_when_due(now);
    wake = std::min({wake, next_pump, overlay_deadline(now), audio_and_gamepads_due});
    if (!window_events_buffered() && wait_for_window_events(wake)) {
        connection_spoke = true;
    }
}

void present()
{
    present_picture();
    // A present may leave events read off the connection: the next look pumps.
    next_pump = last_present_ns();
    if (!audio_and_gamepads_opened && audio_and_gamepads_due == NEVER) {
        audio_and_gamepads_due = last_present_ns() + frame_ns();
    }
}

// The game is about to sleep: what it drew is shown, once a frame at most.
// Returns when to come back for a present held back, NEVER when none is.
int64_t present_if_changed(int64_t now)
{
    if (!picture_changed(now)) {
        return NEVER;
    }
    const int64_t due = last_present_ns() + frame_ns();
    if (now < due) {
        return due;
    }
    present();
    return NEVER;
}

// Holds the clock while the window spends time of its own.
struct ClockHold {
    ClockHold()
    {
        hold_clock(HELD_BY_PRESENTING);
    }
    ~ClockHold()
    {
        release_clock(HELD_BY_PRESENTING);
    }
    ClockHold(const ClockHold&) = delete;
    ClockHold& operator=(const ClockHold&) = delete;
};

}

void reset_window_waits()
{
    connection_spoke = true;
    audio_and_gamepads_opened = false;
    audio_and_gamepads_due = NEVER;
}

void sleep_until_in_window(int64_t t)
{
    const int64_t goal = t * NS_PER_MS;
    // The first picture goes up before the window is first looked at: what
    // the window has to say as it opens (exposed, focused) changes nothing
    // of it, and the first look costs dozens of round trips.
    if (last_present_ns() == 0) {
        present_if_changed(wall_ns());
    }
    for (;;) {
        // A wait already over returns at once: the game catching up after a
        // wake makes many, and the window is looked at before it sleeps.
        if (clock_holds() == 0 && wall_ns() >= wall_deadline_ns(goal)) {
            return;
        }
        handle_events_if_any(wall_ns());
        const int64_t now = wall_ns();
        const bool held = clock_holds() != 0;
        const int64_t deadline = wall_deadline_ns(goal);
        if (!held && now >= deadline) {
            return;
        }
        int64_t wake = present_if_changed(now);
        if (held) {
            // Events end a pause; nothing else need wake it.
        } else if (buffered_keys_waiting()) {
            // A key wakes the game at once: its waits end on time until it reads it.
            wake = std::min(wake, deadline);
        } else {
            // The game waits 1 ms at a time; waking a thousand times a second
            // would cost more than the game. So waits end together on the
            // grid: each still ends at or after its deadline, and deadlines
            // stay absolute, so nothing drifts.
            const int64_t grid = wake_grid_ns();
            const int64_t gridded = (goal + grid - 1) / grid * grid;
            wake = std::min(wake, wall_deadline_ns(gridded));
        }
        wait_until(wake);
    }
}

int64_t wait_for_key_in_window()
{
    handle_events();
    if (!buffered_keys_waiting()) {
        wait_until(present_if_changed(wall_ns()));
        handle_events_if_any(wall_ns());
        present_if_changed(wall_ns());
    }
    return held_clock_ns() / NS_PER_MS;
}

void show_now_in_window()
{
    if (!picture_open()) {
        return;
    }
    // Passes over the black page before the first picture show nothing:
    // the window is looked at once there is something to show.
    if (last_present_ns() == 0 && !pass_changes_picture()) {
        return;
    }
    handle_events();
    if (!pass_changes_picture()) {
        return;
    }
    ClockHold held;
    // Each pass gets a frame of its own, so the wipe is seen growing.
    const int64_t when = last_present_ns() + frame_ns();
    for (int64_t now = wall_ns(); now < when; now = wall_ns()) {
        wait_until(when);
        handle_events_if_any(wall_ns());
    }
    present();
}
