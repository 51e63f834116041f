// The presses either backend has taken, and how the run collects them or has them dropped.
#include "platform/key_buffer.h"

#include "platform/sdl/window.h"

namespace ventana {

Pulsaciones pendientes;
bool ignorando = false;

int recogeteclas(uint8_t* destino, int max)
{
    return pendientes.saca(destino, max);
}

void ignorateclas(bool si)
{
    ignorando = si;
    if (si) {
        pendientes.n = 0;
    }
}

}
