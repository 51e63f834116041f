// The window device: the window's life (SDL, the renderer where one draws, the icon) and the device made of its parts.
#include <SDL.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/arrow_keys.h"
#include "platform/device.h"
#include "platform/held_clock.h"
#include "platform/key_buffer.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/records_file.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/start_environment.h"
#include "platform/sdl/window_events.h"
#include "platform/sdl/window_frame.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_picture.h"
#include "platform/sdl/window_test_hooks.h"
#include "platform/sdl/window_waits.h"
#include "platform/sdl/x11_connection.h"
#include "platform/settings_control.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;

// Whether the processor draws, settled before the window is made, so the
// window is made once. A player's choice by SDL's own setting stands;
// without a graphics card OpenGL would be drawn by the processor, slower and
// far larger than SDL's own drawing for a picture this small, so it is never
// loaded. The processor then draws straight into the window's own pixels,
// never through a renderer of OpenGL's.
bool processor_draws()
{
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked != nullptr ? std::strcmp(asked, "software") != 0 : display_has_graphics_card()) {
        return false;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return true;
}

void close_window()
{
    stop_following_the_game();
    capture_window_if_asked(window);
    close_audio();
    close_gamepads();
    reset_window_waits();
    close_picture();
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (window != nullptr) {
        before_destroying_window();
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

// Black in the window's own pixels.
uint32_t black_pixel(SDL_Window* w)
{
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_GetWindowPixelFormat(w));
    if (format == nullptr) {
        return 0;
    }
    const uint32_t black = SDL_MapRGB(format, 0, 0, 0);
    SDL_FreeFormat(format);
    return black;
}

bool open_window()
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The signals that end a run are the run's: SDL would make them a close of the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
        QuietStderr quiet;
        StartEnvironment environment;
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
    // The largest picture at whole pixels that fits the desktop.
    SDL_Point size{SMALLEST_WINDOW_W, SMALLEST_WINDOW_H};
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        size = opening_size(usable.w, usable.h);
    }
    const bool software = processor_draws();
    const char* asked_renderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool opengl = !software && (asked_renderer == nullptr || std::strncmp(asked_renderer, "opengl", 6) == 0);
    window = SDL_CreateWindow("ZALDOR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                  (opengl ? SDL_WINDOW_OPENGL : 0) | (software ? SDL_WINDOW_HIDDEN : 0));
    if (window == nullptr) {
        close_window();
        return false;
    }
    set_window_icon(window);
    int64_t background = NO_BACKGROUND;
    if (software) {
        // Drawn by the processor, the window opens black, painted by the
        // window system, so the first picture sends only its other rows.
        const uint32_t black = black_pixel(window);
        if (set_window_background(window, black)) {
            background = black;
        }
        SDL_ShowWindow(window);
    } else {
        renderer = SDL_CreateRenderer(window, -1, 0);
    }
    // The first start shows for a while how to play and where the help is,
    // and only the first.
    const bool first_start = settings_file_is_new();
    bool shown = open_picture(window, renderer, first_start, background);
    // Window pixels of another size than 32 bits are drawn through SDL's
    // software renderer, which converts them.
    if (!shown && renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        shown = renderer != nullptr && open_picture(window, renderer, first_start, NO_BACKGROUND);
    }
    if (!shown) {
        close_window();
        return false;
    }
    if (first_start) {
        remember_first_start();
    }
    SDL_SetWindowMinimumSize(window, SMALLEST_WINDOW_W, SMALLEST_WINDOW_H);
    find_window_connection(window);
    SDL_StartTextInput();
    clear_key_buffer();
    reset_window_input(window);
    reset_window_waits();
    follow_the_game();
    start_held_clock();
    return true;
}

}

const Device SCREEN_DEVICE = {
    open_window, close_window, sleep_until_in_window, wait_for_key_in_window, take_buffered_keys, show_now_in_window,
    audio_tone,  true,         &RECORDS_FILE};
