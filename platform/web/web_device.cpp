// The browser device: the canvas, the page's keys, Web Audio, and waits that yield to the browser.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/held_clock.h"
#include "platform/key_buffer.h"
#include "platform/palette.h"
#include "platform/shown_page.h"
#include "platform/web/browser_keys.h"

// What the page's script (page.js) does for the device.
EM_JS(void, page_open, (), { Module['open'](); });
EM_JS(void, page_close, (), { Module['close'](); });
EM_JS(void, page_paint, (const uint8_t* rgba, int bytes), { Module['paint'](HEAPU8.subarray(rgba, rgba + bytes)); });
EM_JS(void, page_tone, (double t, int hz), { Module['tone'](t, hz); });
EM_JS(void, page_silence, (int on), { Module['silence'](on); });
EM_JS(void, page_title, (int paused), { Module['title'](paused); });

namespace {

constexpr int PIXEL_COUNT = SCREEN_WIDTH * SCREEN_HEIGHT;
constexpr int64_t MS = 1000000;
// One frame of the browser's display, in ns: the game gives the browser a
// turn at least this often, however far behind its deadlines it is.
constexpr int64_t FRAME_NS = 1000000000 / 60;

bool page_is_open = false;
bool mid_pass = false;        // inside a pass of the wipe: the page is half drawn
PresentedPicture presented;   // what the canvas shows
uint8_t rgba[PIXEL_COUNT * 4];
bool must_repaint = true;
int64_t last_present = -1000000000000;
int64_t last_yield = 0;

void present()
{
    int first = 0;
    int last = 0;
    if (presented.take_changed_rows(first, last)) {
        for (int i = first * SCREEN_WIDTH; i < (last + 1) * SCREEN_WIDTH; i++) {
            const uint8_t* c = PALETTE[presented.pixels[i] & 15];
            uint8_t* d = rgba + 4 * i;
            d[0] = c[0];
            d[1] = c[1];
            d[2] = c[2];
            d[3] = 255;
        }
    }
    page_paint(rgba, static_cast<int>(sizeof rgba));
    must_repaint = false;
    last_present = wall_ns();
}

// The page drawn on since the last present is shown, once a frame at most:
// the canvas is only seen when the browser gets its turn anyway.
void look_at_page()
{
    if (!page_is_open || (!must_repaint && shown_page_changes() == presented.changes_seen)) {
        return;
    }
    if (must_repaint || wall_ns() >= last_present + FRAME_NS - MS) {
        present();
    }
}

// Gives the browser its turn for about ns: it paints, plays and delivers keys meanwhile.
void yield_for(int64_t ns)
{
    const unsigned int ms = ns <= 0 ? 0 : static_cast<unsigned int>((ns + MS - 1) / MS);
    emscripten_sleep(ms);
    last_yield = wall_ns();
}

void tell_page_of_holds()
{
    page_title((clock_holds() & HELD_BY_PAUSE) != 0 ? 1 : 0);
    page_silence((clock_holds() & (HELD_BY_PAUSE | HELD_BY_FOCUS)) != 0 ? 1 : 0);
}

void toggle_pause()
{
    if ((clock_holds() & HELD_BY_PAUSE) != 0) {
        release_clock(HELD_BY_PAUSE);
    } else {
        hold_clock(HELD_BY_PAUSE);
    }
    tell_page_of_holds();
}

bool open_page()
{
    page_is_open = true;
    clear_key_buffer();
    must_repaint = true;
    presented.filled = false;
    present();
    start_held_clock();
    last_yield = wall_ns();
    // The page may already be hidden: it says so now.
    page_open();
    return true;
}

void close_page()
{
    page_is_open = false;
    page_close();
}

void sleep_until(int64_t t)
{
    for (;;) {
        look_at_page();
        if ((clock_holds() & (HELD_BY_PAUSE | HELD_BY_FOCUS)) != 0) {
            yield_for(FRAME_NS);
            continue;
        }
        const int64_t left = wall_deadline_ns(t * MS) - wall_ns();
        if (left <= 0) {
            // Behind its deadlines the game runs on without sleeping, as a
            // browser's shortest sleep lasts several ms; but the page must
            // still be painted and its keys delivered.
            if (wall_ns() >= last_yield + FRAME_NS) {
                yield_for(0);
            }
            return;
        }
        yield_for(left < FRAME_NS ? left : FRAME_NS);
    }
}

int64_t wait_for_key()
{
    look_at_page();
    if (!buffered_keys_waiting()) {
        yield_for(MS);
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
    if (wall_ns() < when) {
        yield_for(when - wall_ns());
    }
    present();
    mid_pass = false;
    release_clock(HELD_BY_PRESENTING);
}

void tone(int64_t t, uint32_t hz)
{
    page_tone(static_cast<double>(t), static_cast<int>(hz));
}

}

// The page keeps no settings: every visit starts from the defaults.
const Device SCREEN_DEVICE = {open_page, close_page, sleep_until, wait_for_key, take_buffered_keys, show_now, tone, false};

// Called by the page's script on each key press; 1 when the key is the
// game's, so the browser's own action for it is blocked.
extern "C" EMSCRIPTEN_KEEPALIVE int web_key(const char* key, const char* code)
{
    if (std::strcmp(code, "Pause") == 0) {
        toggle_pause();
        return 1;
    }
    uint8_t b[2];
    const int n = browser_key_bytes(key, code, b);
    // What the player types while paused is not the game's.
    if (n > 0 && (clock_holds() & HELD_BY_PAUSE) == 0) {
        buffer_key_press(b, n);
    }
    return n > 0 ? 1 : 0;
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

// Writes out what the files of the run hold so far (a recording to fetch).
extern "C" EMSCRIPTEN_KEEPALIVE void web_flush()
{
    fflush(nullptr);
}
