// The X connection under SDL: a cheap look and a wait on it, our window destroyed from outside, direct rendering.
#include "platform/sdl/x11_connection.h"

#include <SDL_syswm.h>

#include <cstring>

#include <dirent.h>
#include <poll.h>
#include <time.h>

#include "platform/held_clock.h"
#include "platform/sdl/quiet_stderr.h"

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
Display* x_display = nullptr;
Window x_window = 0;
XErrorHandler previous_handler = nullptr;
#endif
int connection = -1;
bool destroyed = false;

bool has_render_node()
{
    DIR* folder = opendir("/dev/dri");
    if (folder == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(folder)) {
        found = found || std::strncmp(entry->d_name, "renderD", 7) == 0;
    }
    closedir(folder);
    return found;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL's own handler ends the program on any error. Once our window is gone,
// SDL still speaks of it (its input extension, its drawing) until it hears
// the news; those errors only confirm what we will end the run for.
int on_x_error(Display* display, XErrorEvent* error)
{
    const bool about_our_window = x_window != 0 && error->resourceid == x_window;
    const bool about_a_window = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (about_our_window || (destroyed && about_a_window)) {
        destroyed = true;
        return 0;
    }
    return previous_handler != nullptr ? previous_handler(display, error) : 0;
}
#endif

}

bool display_has_graphics_card()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        // Not ours to judge: SDL's choice stands.
        return true;
    }
    if (!has_render_node()) {
        return false;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    QuietStderr quiet;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return true;
    }
    int opcode = 0;
    int event = 0;
    int error = 0;
    const bool direct = XQueryExtension(display, "DRI3", &opcode, &event, &error) != 0 ||
        XQueryExtension(display, "DRI2", &opcode, &event, &error) != 0;
    XCloseDisplay(display);
    return direct;
#else
    return true;
#endif
}

bool set_window_background(SDL_Window* window, uint32_t pixel)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        XSetWindowBackground(info.info.x11.display, info.info.x11.window, pixel);
        return true;
    }
#else
    (void)window;
    (void)pixel;
#endif
    return false;
}

void find_window_connection(SDL_Window* window)
{
    forget_window_connection();
    destroyed = false;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        x_display = info.info.x11.display;
        x_window = info.info.x11.window;
        connection = ConnectionNumber(x_display);
        previous_handler = XSetErrorHandler(on_x_error);
        // The raw events, for the one SDL passes over: the window's destruction.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
#else
    (void)window;
#endif
}

void before_destroying_window()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL asks the server whether the window is mapped, and a window gone
    // answers with an error, which leaves SDL reading an answer never filled
    // in: whether it waits is chance. Either way the unmapping is there.
    if (x_display != nullptr && destroyed) {
        XEvent unmapped{};
        unmapped.xunmap.type = UnmapNotify;
        unmapped.xunmap.display = x_display;
        unmapped.xunmap.event = x_window;
        unmapped.xunmap.window = x_window;
        XPutBackEvent(x_display, &unmapped);
    }
#endif
}

void forget_window_connection()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (x_display != nullptr) {
        XSync(x_display, False);
        XSetErrorHandler(previous_handler);
        SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    }
    x_display = nullptr;
    x_window = 0;
    previous_handler = nullptr;
#endif
    connection = -1;
}

bool window_events_buffered()
{
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
        return true;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (x_display != nullptr && QLength(x_display) > 0) {
        return true;
    }
#endif
    return false;
}

bool wait_for_window_events(int64_t until_ns)
{
    for (;;) {
        const int64_t left = until_ns - wall_ns();
        if (left <= 0) {
            return connection < 0;
        }
        timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        pollfd p{connection, POLLIN, 0};
        // Without a connection the wait is a plain sleep; a signal only shortens it.
        const int ready = ppoll(connection >= 0 ? &p : nullptr, connection >= 0 ? 1 : 0, &timeout, nullptr);
        if (ready != 0) {
            return true;
        }
    }
}

void note_window_system_event(const SDL_SysWMmsg& message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem == SDL_SYSWM_X11 && message.msg.x11.event.type == DestroyNotify &&
        message.msg.x11.event.xdestroywindow.window == x_window && x_window != 0) {
        destroyed = true;
    }
#else
    (void)message;
#endif
}

bool window_destroyed()
{
    return destroyed;
}
