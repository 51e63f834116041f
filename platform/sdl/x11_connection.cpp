// The X connection under SDL: a cheap look and a wait on it, our window destroyed from outside, direct rendering.
#include "platform/sdl/x11_connection.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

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
// Where the first picture's rows are put; no gc: nowhere.
Display* put_display = nullptr;
Window put_window = 0;
GC put_gc = nullptr;
int put_depth = 0;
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
// The X connection and window under an SDL window; false where it is not X.
bool x11_window_of(SDL_Window* window, Display*& display, Window& x)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    display = info.info.x11.display;
    x = info.info.x11.window;
    return true;
}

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
    Display* display = nullptr;
    Window x = 0;
    if (x11_window_of(window, display, x)) {
        XSetWindowBackground(display, x, pixel);
        return true;
    }
#else
    (void)window;
    (void)pixel;
#endif
    return false;
}

bool prepare_row_puts(SDL_Window* window)
{
    finish_row_puts();
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window x = 0;
    if (!x11_window_of(window, display, x)) {
        return false;
    }
    XWindowAttributes attributes;
    // SDL writes its own pixels for either class of visual alike, as red,
    // green and blue in the visual's masks; the rows put are the same words.
    if (XGetWindowAttributes(display, x, &attributes) == 0 || attributes.visual == nullptr ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor)) {
        return false;
    }
    // An image the server stores otherwise would be refused, and SDL ends
    // the program on any refusal: only 32-bit pixels are sent.
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool words = false;
    for (int i = 0; i < count; i++) {
        words = words || (formats[i].depth == attributes.depth && formats[i].bits_per_pixel == 32);
    }
    if (formats != nullptr) {
        XFree(formats);
    }
    if (!words) {
        return false;
    }
    put_display = display;
    put_window = x;
    put_depth = attributes.depth;
    put_gc = XCreateGC(display, put_window, 0, nullptr);
    return put_gc != nullptr;
#else
    (void)window;
    return false;
#endif
}

void put_rows(int x, int y, int w, int h, const uint32_t* pixels)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (put_gc == nullptr) {
        return;
    }
    XImage* image = XCreateImage(put_display, nullptr, static_cast<unsigned>(put_depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 32, w * 4);
    if (image == nullptr) {
        return;
    }
    // The pixels are words in this machine's order; Xlib turns them round
    // for a server of the other.
    image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    XPutImage(put_display, put_window, put_gc, image, 0, 0, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    // The pixels are the caller's: the image must not free them.
    image->data = nullptr;
    XDestroyImage(image);
#else
    (void)x;
    (void)y;
    (void)w;
    (void)h;
    (void)pixels;
#endif
}

void finish_row_puts()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (put_gc != nullptr) {
        XFreeGC(put_display, put_gc);
        XSync(put_display, False);
    }
    put_display = nullptr;
    put_window = 0;
    put_gc = nullptr;
#endif
}

void find_window_connection(SDL_Window* window)
{
    forget_window_connection();
    destroyed = false;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (x11_window_of(window, x_display, x_window)) {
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
