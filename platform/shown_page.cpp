// The display behind the pages: nothing headless, the window otherwise.
#include "platform/shown_page.h"

#include "platform/nucleo.h"
#include "platform/sdl/window.h"

namespace {

bool abierta = false;
uint32_t cambios = 0;

bool conventana()
{
    return nucleo::modo != nucleo::Modo::sinventana;
}

}

namespace nucleo {

void reiniciasesion()
{
    abierta = false;
    cambios = 0;
}

void terminasesion()
{
    if (abierta) {
        cierrapantalla();
    }
}

uint32_t cambiospantalla()
{
    return cambios;
}

}

bool abrepantalla()
{
    if (!conventana()) {
        return true;
    }
    abierta = ventana::abre();
    return abierta;
}

void cierrapantalla()
{
    if (abierta) {
        abierta = false;
        ventana::cierra();
    }
}

void pantallacambiada()
{
    cambios++;
}

void presentapase()
{
    if (abierta) {
        ventana::refresca();
    }
}
