// The window device: the shown page in an SDL window, its keyboard, the
// speaker through the audio device, and waits to absolute deadlines.
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/device.h"
#include "platform/held_clock.h"
#include "platform/key_buffer.h"
#include "platform/overlay.h"
#include "platform/palette.h"
#include "platform/png.h"
#include "platform/run_end.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_frame.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_read_back.h"
#include "platform/sdl/x11_connection.h"
#include "platform/settings_control.h"
#include "platform/shown_page.h"

namespace {

constexpr int PIXEL_COUNT = SCREEN_WIDTH * SCREEN_HEIGHT;
constexpr int64_t MS = 1000000;
constexpr int64_t NEVER = INT64_MAX;
// Waits that nothing calls sooner end together on a grid of game time no
// coarser than a frame at 60 Hz: the picture changes no faster, and the
// sound is queued OUTPUT_DELAY_NS ahead, which covers a wake that late.
constexpr int64_t COARSEST_WAKE_GRID = 16666667;
// Events not on the window's connection (gamepads plugged in) are looked for this often.
constexpr int64_t PUMP_AT_LEAST_EVERY = 250 * MS;
// How long the first start shows where the help is.
constexpr int64_t HINT_SHOWN_FOR = 6000 * MS;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;

PresentedPicture presented;            // the page as the texture holds it
uint8_t composed[PIXEL_COUNT];         // the page with an overlay drawn over it
Overlay shown_overlay = Overlay::NONE; // what the texture shows over the page
bool must_repaint = true;              // the window needs repainting whatever the page holds
int64_t frame_ns = 16666667;           // one frame of the display
int64_t wake_grid = COARSEST_WAKE_GRID;
int64_t last_present = 0; // wall time of the last present; 0: none since the window opened
int64_t next_pump = 0;
bool connection_spoke = true; // a wait ended on data from the window since its events were last handled
bool full_screen = false;
bool help_shown = false;
int64_t hint_until = 0; // wall time the hint goes; 0: none
bool audio_and_gamepads_opened = false;

// The keypad digit just given from its key event, whose text event follows.
char skip_text = 0;
// The key that closed the help: its text is not the game's either.
bool swallow_text = false;

// The palette as the texture's pixels, in its format.
uint32_t texture_colours[16];
Uint32 texture_format = SDL_PIXELFORMAT_ARGB8888;
int texture_width = 0;
int texture_height = 0;
// For each of the texture's columns and rows, the page's column or row it shows.
std::vector<int> source_column;
std::vector<int> source_row;
// The texture's rows written since the window last got them; h 0: none.
SDL_Rect unpainted_rows{0, 0, 0, 0};
// SDL's software renderer draws into the window's own pixels, which keep
// what they were given: a present then needs only the rows that changed.
bool window_keeps_picture = false;

SDL_Rect frame()
{
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return picture_frame(w, h);
}

Overlay wanted_overlay(int64_t now)
{
    if (help_shown) {
        return Overlay::HELP;
    }
    const uint8_t holds = clock_holds();
    if ((holds & HELD_BY_PAUSE) != 0) {
        return Overlay::PAUSED;
    }
    if ((holds & HELD_BY_FOCUS) != 0) {
        return Overlay::FOCUS_LOST;
    }
    return now < hint_until ? Overlay::HINT : Overlay::NONE;
}

// Makes the texture the picture's size on the window, so it is copied there
// pixel for pixel: stretching 640x350 on every present cost the processor far
// more than scaling here, once, only the rows that changed. The page's pixel
// shown at each of the texture's pixels is the one under that pixel's middle.
bool fit_texture(const SDL_Rect& r)
{
    if (texture != nullptr && r.w == texture_width && r.h == texture_height) {
        return true;
    }
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
    }
    texture_width = std::max(r.w, 1);
    texture_height = std::max(r.h, 1);
    texture = SDL_CreateTexture(renderer, texture_format, SDL_TEXTUREACCESS_STREAMING, texture_width, texture_height);
    if (texture == nullptr) {
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    source_column.resize(static_cast<size_t>(texture_width));
    for (int x = 0; x < texture_width; x++) {
        source_column[static_cast<size_t>(x)] =
            static_cast<int>((2 * x + 1) * static_cast<int64_t>(SCREEN_WIDTH) / (2 * texture_width));
    }
    source_row.resize(static_cast<size_t>(texture_height));
    for (int y = 0; y < texture_height; y++) {
        source_row[static_cast<size_t>(y)] =
            static_cast<int>((2 * y + 1) * static_cast<int64_t>(SCREEN_HEIGHT) / (2 * texture_height));
    }
    return true;
}

// Brings the texture up to the shown page and the overlay over it,
// converting only the rows that changed.
void update_texture()
{
    const Overlay overlay = wanted_overlay(wall_ns());
    int first = 0;
    int last = 0;
    bool changed = presented.take_changed_rows(first, last);
    const SDL_Rect r = frame();
    const bool refit = texture == nullptr || r.w != texture_width || r.h != texture_height;
    if (refit) {
        must_repaint = true;
    }
    if (overlay != shown_overlay || refit) {
        first = 0;
        last = SCREEN_HEIGHT - 1;
        changed = true;
        shown_overlay = overlay;
    }
    if (!changed || !fit_texture(r)) {
        return;
    }
    const uint8_t* picture = presented.pixels;
    if (overlay != Overlay::NONE) {
        std::memcpy(composed, presented.pixels, sizeof composed);
        draw_overlay(composed, overlay, current_settings());
        picture = composed;
    }
    // The texture's rows that show the page's rows first to last.
    const auto top = std::lower_bound(source_row.begin(), source_row.end(), first);
    const auto bottom = std::upper_bound(top, source_row.end(), last);
    if (top == bottom) {
        return;
    }
    SDL_Rect rows{0, static_cast<int>(top - source_row.begin()), texture_width, static_cast<int>(bottom - top)};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &rows, &pixels, &pitch) != 0) {
        presented.filled = false;
        return;
    }
    const uint32_t* previous = nullptr;
    for (int y = 0; y < rows.h; y++) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        const int page_row = source_row[static_cast<size_t>(rows.y + y)];
        if (previous != nullptr && page_row == source_row[static_cast<size_t>(rows.y + y - 1)]) {
            std::memcpy(row, previous, static_cast<size_t>(texture_width) * 4);
        } else {
            const uint8_t* source = picture + page_row * SCREEN_WIDTH;
            for (int x = 0; x < texture_width; x++) {
                row[x] = texture_colours[source[source_column[static_cast<size_t>(x)]] & 15];
            }
        }
        previous = row;
    }
    SDL_UnlockTexture(texture);
    SDL_UnionRect(&unpainted_rows, &rows, &unpainted_rows);
}

// Draws the texture into the renderer's back buffer: all of it, or only the
// rows that changed where the window keeps the rest.
void paint(bool all)
{
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const SDL_Rect r = picture_frame(w, h);
    if (all || !window_keeps_picture) {
        // The picture covers everything but the bars; the texture is copied
        // without blending, so only bars need clearing.
        if (r.w != w || r.h != h) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        SDL_RenderCopy(renderer, texture, nullptr, &r);
    } else if (unpainted_rows.h > 0) {
        const SDL_Rect to{r.x + unpainted_rows.x, r.y + unpainted_rows.y, unpainted_rows.w, unpainted_rows.h};
        SDL_RenderCopy(renderer, texture, &unpainted_rows, &to);
    }
    unpainted_rows = SDL_Rect{0, 0, 0, 0};
}

void present()
{
    update_texture();
    paint(must_repaint);
    SDL_RenderPresent(renderer);
    last_present = wall_ns();
    // A present may leave events read off the connection: the next look pumps.
    next_pump = last_present;
    must_repaint = false;
}

bool picture_changed(int64_t now)
{
    return must_repaint || shown_page_changes() != presented.changes_seen || wanted_overlay(now) != shown_overlay;
}

// The game is about to sleep: what it drew is shown, once a frame at most.
// Returns when to come back for a present held back, NEVER when none is.
int64_t present_if_changed(int64_t now)
{
    if (!picture_changed(now)) {
        return NEVER;
    }
    const int64_t due = last_present + frame_ns;
    if (now < due) {
        return due;
    }
    present();
    // The sound and the gamepads start once the first picture is up:
    // opening the audio device and looking for gamepads take a while, and
    // the player waits for the picture first.
    if (!audio_and_gamepads_opened) {
        audio_and_gamepads_opened = true;
        open_audio();
        open_gamepads();
    }
    return NEVER;
}

// When the overlay next changes on its own: the hint goes.
int64_t overlay_deadline(int64_t now)
{
    return now < hint_until ? hint_until : NEVER;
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
    wake_grid = std::min(frame_ns, COARSEST_WAKE_GRID);
}

void close_help()
{
    help_shown = false;
    release_clock(HELD_BY_HELP);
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
    swallow_text = false;
    // The help is the window's: the key that closes it, F1 that opens it, never reach the game.
    if (help_shown) {
        if (k.repeat == 0) {
            close_help();
        }
        swallow_text = true;
        return;
    }
    if (k.keysym.sym == SDLK_F1) {
        if (k.repeat == 0) {
            help_shown = true;
            hint_until = 0;
            hold_clock(HELD_BY_HELP);
        }
        return;
    }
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
    if (swallow_text) {
        swallow_text = false;
        return;
    }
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

void handle_gamepad(const SDL_Event& ev)
{
    uint8_t b[2];
    const int n = handle_gamepad_event(ev, b);
    if (n == 0) {
        return;
    }
    if (help_shown) {
        close_help();
        return;
    }
    buffer_press(b, n);
}

[[noreturn]] void end_by_window()
{
    throw RunEnd{0, true};
}

void handle(const SDL_Event& ev)
{
    switch (ev.type) {
    case SDL_QUIT:
        end_by_window();
    case SDL_SYSWMEVENT:
        note_window_system_event(*ev.syswm.msg);
        break;
    case SDL_KEYDOWN:
        handle_key(ev.key);
        break;
    case SDL_TEXTINPUT:
        handle_text(ev.text.text);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
        handle_gamepad(ev);
        break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            end_by_window();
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
    // A window destroyed from outside ends the run as a close does.
    if (window_destroyed()) {
        end_by_window();
    }
    next_pump = wall_ns() + (gamepads_open() ? wake_grid : PUMP_AT_LEAST_EVERY);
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

// Sleeps until wake, or until the window has something to say.
void wait_until(int64_t wake)
{
    wake = std::min({wake, next_pump, overlay_deadline(wall_ns())});
    if (!window_events_buffered() && wait_for_window_events(wake)) {
        connection_spoke = true;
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

// A test asks for what the window shows, as the page's colour numbers.
// Nothing is written if a sample is not a palette colour.
void capture_window(const char* path)
{
    update_texture();
    paint(true);
    const std::vector<uint8_t> picture = read_back_picture(renderer);
    if (!picture.empty() && std::all_of(picture.begin(), picture.end(), [](uint8_t c) { return c < 16; })) {
        write_png(path, picture.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
    }
}

// The texture takes the window's own 32-bit pixel format when the renderer
// has it: SDL then copies its rows as they are, without converting every
// pixel of every present.
Uint32 best_texture_format()
{
    const Uint32 window_format = SDL_GetWindowPixelFormat(window);
    SDL_RendererInfo info;
    if (SDL_BYTESPERPIXEL(window_format) == 4 && SDL_GetRendererInfo(renderer, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; i++) {
            if (info.texture_formats[i] == window_format) {
                return window_format;
            }
        }
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

// The renderer is settled before the window is made, so the window is made
// once. A player's choice by SDL's own setting stands; without a graphics
// card OpenGL would be drawn by the processor, slower and far larger than
// SDL's own drawing for a picture this small, so it is never loaded.
bool choose_software_renderer()
{
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) {
        return std::strcmp(SDL_GetHint(SDL_HINT_RENDER_DRIVER), "software") == 0;
    }
    if (display_has_graphics_card()) {
        return false;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return true;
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
    audio_and_gamepads_opened = false;
    close_gamepads();
    if (help_shown) {
        close_help();
    }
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
    forget_window_connection();
    SDL_Quit();
}

// The icon the tile tool drew from the game's bricks, decoded by libpng for
// the window manager; a window without it still plays.
void set_window_icon(SDL_Window* w)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, WINDOW_ICON_PNG, WINDOW_ICON_PNG_SIZE) == 0) {
        return;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return;
    }
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                                           32, static_cast<int>(image.width * 4), SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(w, icon);
        SDL_FreeSurface(icon);
    }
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
    const bool software = choose_software_renderer();
    const char* asked_renderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool opengl = !software && (asked_renderer == nullptr || std::strncmp(asked_renderer, "opengl", 6) == 0);
    window = SDL_CreateWindow("ZALDOR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, 480 * scale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (opengl ? SDL_WINDOW_OPENGL : 0));
    if (window != nullptr) {
        set_window_icon(window);
        renderer = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : 0);
        if (renderer == nullptr) {
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    SDL_PixelFormat* pixel_format = nullptr;
    SDL_RendererInfo info;
    window_keeps_picture =
        renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 && std::strcmp(info.name, "software") == 0;
    if (renderer != nullptr) {
        texture_format = best_texture_format();
        pixel_format = SDL_AllocFormat(texture_format);
    }
    if (pixel_format != nullptr) {
        for (int i = 0; i < 16; i++) {
            texture_colours[i] = SDL_MapRGB(pixel_format, PALETTE[i][0], PALETTE[i][1], PALETTE[i][2]);
        }
        SDL_FreeFormat(pixel_format);
    }
    if (pixel_format == nullptr || !fit_texture(frame())) {
        close_window();
        return false;
    }
    presented.filled = false;
    shown_overlay = Overlay::NONE;
    help_shown = false;
    SDL_SetWindowMinimumSize(window, 320, 240);
    find_window_connection(window);
    measure_refresh_rate();
    SDL_StartTextInput();
    clear_key_buffer();
    skip_text = 0;
    swallow_text = false;
    full_screen = false;
    // The first start shows for a while where the help is.
    hint_until = settings_file_is_new() ? wall_ns() + HINT_SHOWN_FOR : 0;
    // The first picture is shown as soon as the game has drawn one, not a
    // black one first.
    must_repaint = true;
    last_present = 0;
    connection_spoke = true;
    audio_and_gamepads_opened = false;
    start_held_clock();
    return true;
}

void sleep_until(int64_t t)
{
    const int64_t goal = t * MS;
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
            const int64_t gridded = (goal + wake_grid - 1) / wake_grid * wake_grid;
            wake = std::min(wake, wall_deadline_ns(gridded));
        }
        wait_until(wake);
    }
}

int64_t wait_for_key()
{
    handle_events();
    if (!buffered_keys_waiting()) {
        wait_until(present_if_changed(wall_ns()));
        handle_events_if_any(wall_ns());
        present_if_changed(wall_ns());
    }
    return held_clock_ns() / MS;
}

// Whether a wipe's pass, presented now, would change what the window shows.
// Until the first present the window is black: the wipe over the black page
// that opens the program shows nothing there, and a frame spent on each pass
// would only hold back the first picture.
bool pass_changes_window()
{
    if (last_present == 0) {
        const uint8_t* page = shown_page();
        return std::any_of(page, page + PIXEL_COUNT, [](uint8_t c) { return c != 0; });
    }
    return must_repaint || presented.differs();
}

void show_now()
{
    if (texture == nullptr) {
        return;
    }
    handle_events();
    if (!pass_changes_window()) {
        return;
    }
    ClockHold held;
    // Each pass gets a frame of its own, so the wipe is seen growing.
    const int64_t when = last_present + frame_ns;
    for (int64_t now = wall_ns(); now < when; now = wall_ns()) {
        wait_until(when);
        handle_events_if_any(wall_ns());
    }
    present();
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
