// A cheap look at whether the window system has sent anything, so a quiet
// window is not pumped every frame. Only platform/ includes this.
#pragma once
#include <SDL.h>

namespace ventana {

// Finds the window system's connection; without one every look says yes.
void buscaconexion(SDL_Window* v);
void olvidaconexion();
// True when events may be waiting: queued already, or data on the connection.
bool hayavisos();

}
