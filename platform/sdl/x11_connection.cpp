// A cheap look at whether the window system has sent anything: pumping SDL's
// events costs several system calls, a poll of the X connection one.
#include "platform/sdl/x11_connection.h"

#include <SDL_syswm.h>
#include <poll.h>

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
Display* x_display = nullptr;
#endif
int connection = -1;

}

void find_window_connection(SDL_Window* window)
{
    forget_window_connection();
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        x_display = info.info.x11.display;
        connection = ConnectionNumber(x_display);
    }
#else
    (void)window;
#endif
}

void forget_window_connection()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    x_display = nullptr;
#endif
    connection = -1;
}

bool window_events_may_wait()
{
    if (connection < 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
        return true;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (QLength(x_display) > 0) {
        return true;
    }
#endif
    pollfd p{connection, POLLIN, 0};
    return poll(&p, 1, 0) != 0;
}
