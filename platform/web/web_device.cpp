// The browser device: the canvas, the page's keys and buttons, Web Audio, and waits that give the browser its turn once a frame.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/arrow_keys.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/held_clock.h"
#include "platform/key_buffer.h"
#include "platform/key_names.h"
#include "platform/palette.h"
#include "platform/pause.h"
#include "platform/settings_control.h"
#include "platform/shown_page.h"
#include "platform/trace_control.h"
#include "platform/web/browser_keys.h"
#include "platform/web/records_storage.h"

// What the page's script (page.js) does for the device.
EM_JS(void, page_open, (), { Module['open'](); });
EM_JS(void, page_close, (), { Module['close'](); });
EM_JS(void, page_paint, (const uint8_t* rgba, int bytes, int first_row, int rows),
      { Module['paint'](HEAPU8.subarray(rgba, rgba + bytes), first_row, rows); });
EM_JS(void, page_tone, (double t, int hz), { Module['tone'](t, hz); });
EM_JS(void, page_hold, (int paused, int held), { Module['hold'](paused, held); });
EM_JS(void, page_settings, (const char* text), { Module['settings'](UTF8ToString(text)); });
EM_JS(void, page_event, (double t, const char* ev, const char* fields),
      { Module['event'](t, UTF8ToString(ev), UTF8ToString(fields)); });
// The browser's turn: ends after ms (never, when ms is negative), or as soon
// as the player does something the game must see (a key, a button, a change
// of focus or pause). The game sleeps through asyncify meanwhile; the page
// wakes it with a plain callback, the least a frame's wake-up can cost.
EM_JS(void, page_wait, (double ms), { Asyncify.handleSleep(function(wake_up) { Module['wait'](ms, wake_up); }); });

namespace {

constexpr int64_t MS = 1000000;
// One frame of the browser's display, in ns. The game runs once a frame: a
// wait whose deadline is near gives the browser its turn until the next
// frame, and the game then works through that frame's milliseconds at once.
constexpr int64_t FRAME_NS = 1000000000 / 60;
// While the picture stands still the turns grow a frame longer each time, up
// to this many frames: each wake-up of the browser costs the processor, a
// still picture misses nothing by them, and a key ends a turn at once. The
// first turn after the picture moves is one frame again.
constexpr int MAX_TURN_FRAMES = 4;
// A picture that moves at a steady pace (a piece falling, the title's
// prompts) is left alone until a frame before its next move is due, then
// watched a frame at a time until two frames after, so that move is shown in
// its own frame. Such a turn lasts PACED_TURN_FRAMES at most, so a change off
// the pace is still shown soon.
constexpr int PACED_TURN_FRAMES = 12;
constexpr int64_t SHORTEST_PACE = 6 * FRAME_NS;
constexpr int64_t LONGEST_PACE = 5000 * MS;
// While the speaker sounds, and this long after its last change, the game
// runs every frame whatever the picture does: the page lays each tone out a
// little ahead (40 ms), and a longer turn would find its time gone by.
constexpr int64_t SOUND_WATCH = 250 * MS;
constexpr int64_t FOREVER = -1;

bool page_is_open = false;
bool mid_pass = false;      // inside a pass of the wipe: the page is half drawn
PresentedPicture presented; // what the canvas shows
uint8_t rgba[SCREEN_PIXELS * 4];
bool must_repaint = true;
int64_t last_present = -1000000000000;
int64_t last_turn_end = 0; // wall time the browser's last turn ended
int turn_frames = 1;       // how long the next turn lasts while the game waits on the wall clock
int64_t last_move = 0;     // wall time the picture last changed
int64_t pace = 0;          // the time between its last two changes
uint32_t speaker_hz = 0;   // what the speaker sounds now; 0: silence
int64_t last_tone = 0;     // wall time of the speaker's last change
PlayerSettings settings_shown;

// Only the rows that changed are converted and handed to the canvas: the
// browser then redraws only them, which is most of what a present costs.
void present()
{
    int first = 0;
    int last = -1;
    if (!presented.take_changed_rows(first, last)) {
        first = 0;
        last = -1;
    } else {
        for (int i = first * SCREEN_WIDTH; i < (last + 1) * SCREEN_WIDTH; i++) {
            const uint8_t* c = PALETTE[presented.pixels[i] & 15];
            uint8_t* d = rgba + 4 * i;
            d[0] = c[0];
            d[1] = c[1];
            d[2] = c[2];
            d[3] = 255;
        }
    }
    page_paint(rgba, static_cast<int>(sizeof rgba), first, last - first + 1);
    must_repaint = false;
    last_present = wall_ns();
}

// Before the browser's turn the page gets what changed: the picture, once
// drawing has moved it on, and the keys and sound the player now has. True
// when the picture was presented.
bool show_changes()
{
    if (!page_is_open) {
        return false;
    }
    const PlayerSettings& now = current_settings();
    if (now != settings_shown) {
        settings_shown = now;
        page_settings(settings_text(now).c_str());
    }
    if (must_repaint || shown_page_changes() != presented.changes_seen) {
        present();
        return true;
    }
    return false;
}

// The browser's turn, until wall time `until` (or FOREVER) at the latest.
void take_turn(int64_t until)
{
    double ms = -1;
    if (until != FOREVER) {
        ms = static_cast<double>(std::max<int64_t>(until - wall_ns(), 0)) / MS;
    }
    page_wait(ms);
    last_turn_end = wall_ns();
}

bool held_by_player()
{
    return (clock_holds() & (HELD_BY_PAUSE | HELD_BY_FOCUS)) != 0;
}

void tell_page_of_holds()
{
    page_hold(paused() ? 1 : 0, held_by_player() ? 1 : 0);
}

void pause_or_play_on()
{
    toggle_pause();
    tell_page_of_holds();
}

void hear_trace(int64_t t, const char* ev, const char* fields)
{
    page_event(static_cast<double>(t), ev, fields);
}

bool open_page()
{
    page_is_open = true;
    clear_key_buffer();
    must_repaint = true;
    presented.filled = false;
    present();
    // The browser gets a turn before the game draws on, so loading and the
    // first screen are not one long task that keeps the page from answering.
    take_turn(wall_ns());
    settings_shown = current_settings();
    page_settings(settings_text(settings_shown).c_str());
    listen_to_trace(hear_trace);
    follow_the_game();
    start_held_clock();
    last_turn_end = wall_ns();
    // The page may already be hidden: it says so now.
    page_open();
    return true;
}

void close_page()
{
    stop_listening_to_trace(hear_trace);
    stop_following_the_game();
    page_is_open = false;
    page_close();
}

// Shows what changed, and notes the pace at which the picture moves.
bool show_moves(int64_t now)
{
    if (!show_changes()) {
        return false;
    }
    pace = now - last_move;
    last_move = now;
    return true;
}

// When the game's next turn starts while nothing but the clock moves it on.
int64_t next_turn(int64_t now, bool moved)
{
    if (speaker_hz != 0 || now - last_tone < SOUND_WATCH) {
        turn_frames = 1;
        return last_turn_end + FRAME_NS;
    }
    turn_frames = moved ? 1 : std::min(turn_frames + 1, MAX_TURN_FRAMES);
    const int64_t growing = last_turn_end + turn_frames * FRAME_NS;
    if (pace < SHORTEST_PACE || pace > LONGEST_PACE) {
        return growing;
    }
    const int64_t watch_from = last_move + pace - FRAME_NS;
    if (now < watch_from) {
        return std::min(watch_from, last_turn_end + PACED_TURN_FRAMES * FRAME_NS);
    }
    if (now < watch_from + 3 * FRAME_NS) {
        return last_turn_end + FRAME_NS;
    }
    return growing;
}

void sleep_until(int64_t t)
{
    for (;;) {
        if (held_by_player()) {
            // Nothing moves until the player comes back, and that ends the turn.
            show_changes();
            take_turn(FOREVER);
            continue;
        }
        const int64_t now = wall_ns();
        const int64_t deadline = wall_deadline_ns(t * MS);
        if (deadline <= now) {
            // Behind the wall clock the game catches up without waiting;
            // still the browser gets its turn once a frame.
            if (now >= last_turn_end + FRAME_NS) {
                show_moves(now);
                take_turn(now);
            }
            return;
        }
        // A key that ended the last turn early is taken at this deadline,
        // and shown at once; otherwise the game next runs a turn later.
        const bool moved = show_moves(now);
        if (buffered_keys_waiting()) {
            turn_frames = 1;
            take_turn(deadline);
        } else {
            take_turn(std::max(deadline, next_turn(now, moved)));
        }
    }
}

int64_t wait_for_key()
{
    if (!buffered_keys_waiting()) {
        show_changes();
        take_turn(FOREVER);
    }
    return held_clock_ns() / MS;
}

void show_now()
{
    if (!page_is_open || (!must_repaint && !presented.differs())) {
        return;
    }
    // Each pass gets a frame of its own, so the wipe is seen growing; that
    // time is the page's, not the game's.
    hold_clock(HELD_BY_PRESENTING);
    mid_pass = true;
    const int64_t when = last_present + FRAME_NS;
    while (wall_ns() < when) {
        take_turn(when);
    }
    present();
    mid_pass = false;
    release_clock(HELD_BY_PRESENTING);
}

void tone(int64_t t, uint32_t hz)
{
    page_tone(static_cast<double>(t), static_cast<int>(hz));
    speaker_hz = hz;
    last_tone = wall_ns();
}

// Keys the browser keeps for itself (help, reload, full screen, moving the
// focus, leaving full screen) unless the player made one of them a play key:
// the function keys, Tab and Esc. The game still gets them.
bool browser_keeps(const uint8_t* b, int n)
{
    const PlayerSettings& now = current_settings();
    for (int i = 0; i < 8; i++) {
        const bool extended = n == 2 && b[0] == 0;
        if (now.extended[i] == extended && now.keys[i] == b[n - 1]) {
            return false;
        }
    }
    if (n == 1) {
        return b[0] == '\t' || b[0] == 27;
    }
    const uint8_t scan = b[1];
    return b[0] == 0 && ((scan >= 59 && scan <= 68) || scan == 133 || scan == 134);
}

}

// The page keeps no settings (every visit starts from the defaults), but
// keeps each level file's records in the browser's storage.
const Device SCREEN_DEVICE = {open_page, close_page, sleep_until, wait_for_key,    take_buffered_keys,
                              show_now,  tone,       false,       &RECORDS_STORAGE};

// Called by the page's script on each key press with the event's key and
// code. Returns 1 when the browser's own action for the key is to be
// blocked: the key is the game's and the browser does not keep it.
extern "C" EMSCRIPTEN_KEEPALIVE int web_key(const char* key, const char* code)
{
    if (std::strcmp(code, "Pause") == 0) {
        pause_or_play_on();
        return 1;
    }
    uint8_t b[2];
    const int n = arrows_as_keypad(b, browser_key_bytes(key, code, b));
    if (n == 0) {
        return 0;
    }
    press_unless_paused(b, n);
    return browser_keeps(b, n) ? 0 : 1;
}

// A button of the page presses a key, named as key scripts name it
// ("space", "4", "left", or "0x00 0x4c" for an extended key without a
// name): into the same queue as the keyboard's. 0 when the name is no key.
extern "C" EMSCRIPTEN_KEEPALIVE int web_press(const char* names)
{
    uint8_t bytes[2];
    int n = 0;
    const char* p = names;
    while (*p != '\0') {
        if (*p == ' ') {
            p++;
            continue;
        }
        const char* end = std::strchr(p, ' ');
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        uint8_t b[2];
        const int k = key_bytes_from_token(p, length, b);
        if (k == 0 || n + k > 2) {
            return 0;
        }
        std::memcpy(bytes + n, b, static_cast<size_t>(k));
        n += k;
        p += length;
    }
    if (n == 0) {
        return 0;
    }
    press_unless_paused(bytes, n);
    return 1;
}

// The page's pause button: as the Pause key.
extern "C" EMSCRIPTEN_KEEPALIVE void web_pause()
{
    pause_or_play_on();
}

// The page is seen and has the focus (1) or not (0): the game stands still meanwhile.
extern "C" EMSCRIPTEN_KEEPALIVE void web_focus(int active)
{
    if (active != 0) {
        release_clock(HELD_BY_FOCUS);
    } else {
        hold_clock(HELD_BY_FOCUS);
    }
    tell_page_of_holds();
}

// Shows the shown page on the canvas now and gives the game time it belongs
// to; -1 while a pass of the wipe is half drawn. Lets a test compare the
// canvas with a headless shot at that time.
extern "C" EMSCRIPTEN_KEEPALIVE double web_show()
{
    if (!page_is_open || mid_pass) {
        return -1;
    }
    present();
    return static_cast<double>(game_time());
}

// Writes out what the files of the run hold so far (the recording, kept by the page).
extern "C" EMSCRIPTEN_KEEPALIVE void web_flush()
{
    fflush(nullptr);
}
