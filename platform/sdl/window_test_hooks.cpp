// The window's hooks for its tests and sanitized builds: the capture a test asks for, and the leak checker's settings.
#include "platform/sdl/window_test_hooks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics.h"
#include "platform/png.h"
#include "platform/sdl/window_picture.h"
#include "platform/sdl/window_read_back.h"

void capture_window_if_asked(SDL_Window* window)
{
    const char* path = std::getenv("ZALDOR_WINDOW_CAPTURE");
    if (path == nullptr || path[0] == 0 || !picture_open()) {
        return;
    }
    paint_whole_picture();
    const std::vector<uint8_t> picture = read_back_picture(window);
    if (!picture.empty() && std::all_of(picture.begin(), picture.end(), [](uint8_t c) { return c < 16; })) {
        write_png(path, picture.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
    }
}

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
