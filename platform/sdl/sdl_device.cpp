// The window device: the shown page in an SDL window, its keyboard, the
// speaker through the audio device, and waits to absolute deadlines.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <time.h>

#include "platform/device.h"
#include "platform/harness/png.h"
#include "platform/held_clock.h"
#include "platform/key_buffer.h"
#include "platform/palette.h"
#include "platform/run_end.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_frame.h"
#include "platform/sdl/x11_connection.h"
#include "platform/shown_page.h"

namespace {

constexpr int PIXEL_COUNT = SCREEN_WIDTH * SCREEN_HEIGHT;
constexpr int64_t MS = 1000000;
// Short waits end together on this grid of game time (see sleep_until).
constexpr int64_t WAKE_GRID = 10 * MS;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;

PresentedPicture presented;  // what the texture holds
bool must_repaint = true;    // the window needs repainting whatever the page holds
int64_t frame_ns = 16666667; // one frame of the display
int64_t last_present = 0;
int64_t next_look = 0; // wall time of the next look at the shown page
// Events are pumped when the connection says so, and now and then whatever it says.
constexpr int64_t PUMP_AT_LEAST_EVERY = 250 * MS;
int64_t next_pump = 0;
bool full_screen = false;

// The keypad digit just given from its key event, whose text event follows.
char skip_text = 0;

// The palette as the texture's pixels.
uint32_t texture_colours[16];

SDL_Rect frame()
{
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return picture_frame(w, h);
}

// Brings the texture up to the shown page, converting only the rows that changed.
void update_texture()
{
    int first = 0;
    int last = 0;
    if (!presented.take_changed_rows(first, last)) {
        return;
    }
    SDL_Rect rows{0, first, SCREEN_WIDTH, last - first + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &rows, &pixels, &pitch) != 0) {
        presented.filled = false;
        return;
    }
    for (int y = first; y <= last; y++) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + (y - first) * pitch);
        const uint8_t* source = presented.pixels + y * SCREEN_WIDTH;
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            row[x] = texture_colours[source[x] & 15];
        }
    }
    SDL_UnlockTexture(texture);
}

// Draws the texture into the renderer's back buffer.
void paint()
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect r = frame();
    SDL_RenderCopy(renderer, texture, nullptr, &r);
}

void present()
{
    update_texture();
    paint();
    SDL_RenderPresent(renderer);
    last_present = wall_ns();
    next_pump = last_present;
    must_repaint = false;
}

// Once a frame at most: the shown page is presented if it was drawn on.
void look_at_page(int64_t now)
{
    if (now < next_look) {
        return;
    }
    next_look = now + frame_ns;
    if (must_repaint || shown_page_changes() != presented.changes_seen) {
        present();
    }
}

void measure_refresh_rate()
{
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30 &&
        mode.refresh_rate <= 500) {
        frame_ns = 1000000000 / mode.refresh_rate;
    } else {
        frame_ns = 16666667;
    }
}

void buffer_press(const uint8_t* bytes, int n)
{
    // What the player types while paused is not the game's.
    if ((clock_holds() & HELD_BY_PAUSE) != 0) {
        return;
    }
    buffer_key_press(bytes, n);
}

void toggle_pause()
{
    if ((clock_holds() & HELD_BY_PAUSE) != 0) {
        release_clock(HELD_BY_PAUSE);
        SDL_SetWindowTitle(window, "ZALDOR");
    } else {
        hold_clock(HELD_BY_PAUSE);
        SDL_SetWindowTitle(window, "ZALDOR (pausa)");
    }
}

void toggle_full_screen()
{
    full_screen = !full_screen;
    SDL_SetWindowFullscreen(window, full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(full_screen ? SDL_DISABLE : SDL_ENABLE);
    must_repaint = true;
}

void handle_key(const SDL_KeyboardEvent& k)
{
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    const bool enter = k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER;
    skip_text = 0;
    if (alt && enter) {
        if (k.repeat == 0) {
            toggle_full_screen();
        }
        return;
    }
    if (k.keysym.sym == SDLK_PAUSE) {
        if (k.repeat == 0) {
            toggle_pause();
        }
        return;
    }
    uint8_t b[2];
    const int n = sdl_key_bytes(k.keysym, b);
    if (n == 1 && b[0] >= '0' && b[0] <= '9') {
        skip_text = static_cast<char>(b[0]);
    }
    if (n > 0) {
        buffer_press(b, n);
    }
}

void handle_text(const char* text)
{
    if (skip_text != 0 && text[0] == skip_text && text[1] == 0) {
        skip_text = 0;
        return;
    }
    uint8_t b[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    const int n = sdl_text_bytes(text, b, static_cast<int>(sizeof b));
    for (int i = 0; i < n; i++) {
        buffer_press(b + i, 1);
    }
}

void handle(const SDL_Event& ev)
{
    switch (ev.type) {
    case SDL_QUIT:
        throw RunEnd{0};
    case SDL_KEYDOWN:
        handle_key(ev.key);
        break;
    case SDL_TEXTINPUT:
        handle_text(ev.text.text);
        break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            throw RunEnd{0};
        case SDL_WINDOWEVENT_FOCUS_LOST:
            hold_clock(HELD_BY_FOCUS);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            release_clock(HELD_BY_FOCUS);
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            measure_refresh_rate();
            must_repaint = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            must_repaint = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void handle_events()
{
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        handle(ev);
    }
    next_pump = wall_ns() + PUMP_AT_LEAST_EVERY;
}

// While the game waits, most frames bring nothing; a present may leave events
// read off the connection, so one is always followed by a pump.
void handle_events_if_any(int64_t now)
{
    if (now >= next_pump || window_events_may_wait()) {
        handle_events();
    }
}

// Sleeps until an event or about the next look at the page, whichever is first.
void wait_one_frame()
{
    const int64_t left = next_look - wall_ns();
    const int ms = left <= 0 ? 1 : static_cast<int>((left + MS - 1) / MS);
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, ms) != 0) {
        handle(ev);
        handle_events();
    }
    look_at_page(wall_ns());
}

void sleep_until_ns(int64_t ns)
{
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    // Absolute, so a signal or a late wake-up never stretches the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
        if (wall_ns() >= ns) {
            return;
        }
    }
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

// A test asks for what the window shows, read back from the renderer and
// brought back to 640x350 colour numbers: one sample at the middle of each
// pixel's patch. Nothing is written if a sample is not a palette colour.
void capture_window(const char* path)
{
    update_texture();
    paint();
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    auto* read_back = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(w) * h * 4));
    auto* indices = static_cast<uint8_t*>(std::malloc(PIXEL_COUNT));
    if (read_back == nullptr || indices == nullptr ||
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, read_back, w * 4) != 0) {
        std::free(read_back);
        std::free(indices);
        return;
    }
    const SDL_Rect r = frame();
    bool ok = true;
    for (int y = 0; y < SCREEN_HEIGHT && ok; y++) {
        const int wy = r.y + static_cast<int>((2 * y + 1) * static_cast<int64_t>(r.h) / (2 * SCREEN_HEIGHT));
        for (int x = 0; x < SCREEN_WIDTH && ok; x++) {
            const int wx = r.x + static_cast<int>((2 * x + 1) * static_cast<int64_t>(r.w) / (2 * SCREEN_WIDTH));
            const uint32_t v = read_back[static_cast<size_t>(wy) * w + wx];
            int c = 0;
            while (c < 16 &&
                   (PALETTE[c][0] != ((v >> 16) & 255) || PALETTE[c][1] != ((v >> 8) & 255) ||
                    PALETTE[c][2] != (v & 255))) {
                c++;
            }
            ok = c < 16;
            indices[y * SCREEN_WIDTH + x] = static_cast<uint8_t>(c);
        }
    }
    if (ok) {
        write_png(path, indices, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    std::free(read_back);
    std::free(indices);
}

// OpenGL drawn by the processor (no graphics card, a virtual display) costs
// several milliseconds a frame; SDL's own software path costs far less there.
bool gl_drawn_by_processor(SDL_Renderer* r)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(0x1F01) : nullptr; // GL_RENDERER
    if (name == nullptr) {
        return false;
    }
    const char* n = reinterpret_cast<const char*>(name);
    return std::strstr(n, "llvmpipe") != nullptr || std::strstr(n, "softpipe") != nullptr ||
        std::strstr(n, "swrast") != nullptr;
}

SDL_Renderer* create_renderer(SDL_Window* w)
{
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
    // A renderer the player chose by SDL's own setting is kept as it is.
    if (r != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && gl_drawn_by_processor(r)) {
        SDL_DestroyRenderer(r);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    }
    if (r == nullptr) {
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    }
    return r;
}

void close_window()
{
    if (texture != nullptr) {
        const char* capture = std::getenv("ZALDOR_WINDOW_CAPTURE");
        if (capture != nullptr && capture[0] != 0) {
            capture_window(capture);
        }
    }
    close_audio();
    forget_window_connection();
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    SDL_Quit();
}

bool open_window()
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    {
        QuietStderr quiet;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return false;
        }
    }
    // Without a display SDL settles for a driver that shows nothing; the
    // player would face a game running unseen. Only asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || std::strcmp(asked, driver) != 0)) {
        SDL_Quit();
        return false;
    }
    // The largest whole multiple of 640x480 that fits the desktop, with room for a title bar.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        while (640 * (scale + 1) <= usable.w && 480 * (scale + 1) + 40 <= usable.h) {
            scale++;
        }
    }
    window = SDL_CreateWindow("ZALDOR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, 480 * scale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window != nullptr) {
        renderer = create_renderer(window);
    }
    if (renderer != nullptr) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                    SCREEN_HEIGHT);
    }
    if (texture == nullptr) {
        close_window();
        return false;
    }
    for (int i = 0; i < 16; i++) {
        texture_colours[i] = 0xFF000000u | static_cast<uint32_t>(PALETTE[i][0]) << 16 |
            static_cast<uint32_t>(PALETTE[i][1]) << 8 | PALETTE[i][2];
    }
    presented.filled = false;
    SDL_SetWindowMinimumSize(window, 320, 240);
    find_window_connection(window);
    measure_refresh_rate();
    SDL_StartTextInput();
    clear_key_buffer();
    skip_text = 0;
    full_screen = false;
    present();
    next_look = wall_ns() + frame_ns;
    open_audio();
    start_held_clock();
    return true;
}

void sleep_until(int64_t t)
{
    const int64_t goal = t * MS;
    // The game waits 1 ms at a time, and waking a thousand times a second
    // costs more than the 1% of a core this may take. So short waits end
    // together on a grid of WAKE_GRID: each still ends at or after its
    // deadline, and deadlines stay absolute, so nothing drifts; the screen
    // shows a frame at most every 16 ms anyway, and sound keeps its own exact timing.
    const int64_t gridded = (goal + WAKE_GRID - 1) / WAKE_GRID * WAKE_GRID;
    for (;;) {
        if (clock_holds() != 0) {
            wait_one_frame();
            continue;
        }
        const int64_t now = wall_ns();
        if (now >= next_look) {
            handle_events_if_any(now);
            look_at_page(now);
            continue;
        }
        if (now >= wall_deadline_ns(goal)) {
            return;
        }
        int64_t wake = wall_deadline_ns(gridded);
        // A long wait still looks at the window once a frame.
        if (wake > next_look + WAKE_GRID) {
            wake = next_look;
        }
        sleep_until_ns(wake);
        handle_events_if_any(wall_ns());
    }
}

int64_t wait_for_key()
{
    handle_events();
    look_at_page(wall_ns());
    if (!buffered_keys_waiting()) {
        wait_one_frame();
    }
    return held_clock_ns() / MS;
}

void show_now()
{
    if (texture == nullptr) {
        return;
    }
    handle_events();
    if (!must_repaint && !presented.differs()) {
        return;
    }
    ClockHold held;
    // Each pass gets a frame of its own, so the wipe is seen growing.
    const int64_t when = last_present + frame_ns;
    if (wall_ns() < when) {
        sleep_until_ns(when);
    }
    present();
    next_look = last_present + frame_ns;
}

}

const Device SCREEN_DEVICE = {open_window,        close_window, sleep_until, wait_for_key,
                              take_buffered_keys, show_now,     audio_tone,  true};

// SDL leaves the desktop bus library's caches allocated at exit; sanitized
// builds check for leaks, and that one is not ours to mend.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// The leak checker lists the suppressions it used on standard error; a game
// with no display must print nothing but its own message.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
