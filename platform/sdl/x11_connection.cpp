// A cheap look at whether the window system has sent anything: pumping SDL's
// events costs several system calls, a poll of the X connection one.
#include "platform/sdl/x11_connection.h"

#include <SDL_syswm.h>
#include <poll.h>

namespace ventana {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
Display* pantallax = nullptr;
#endif
int conexion = -1;

}

void buscaconexion(SDL_Window* v)
{
    olvidaconexion();
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(v, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        pantallax = info.info.x11.display;
        conexion = ConnectionNumber(pantallax);
    }
#else
    (void)v;
#endif
}

void olvidaconexion()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    pantallax = nullptr;
#endif
    conexion = -1;
}

bool hayavisos()
{
    if (conexion < 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
        return true;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (QLength(pantallax) > 0) {
        return true;
    }
#endif
    pollfd p{conexion, POLLIN, 0};
    return poll(&p, 1, 0) != 0;
}

}
