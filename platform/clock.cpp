// Game time: the game's waits on either backend, and the stop of a run at its time limit.
#include "platform/clock.h"

#include "platform/nucleo.h"
#include "platform/harness/run.h"
#include "platform/sdl/window.h"

namespace nucleo {

Modo modo = Modo::sinventana;
int64_t tiempo = 0;
int64_t limite = SINLIMITE;
namespace {
int64_t techo = SINLIMITE;
}

void reiniciareloj(Modo m, int64_t tope, int64_t hasta)
{
    modo = m;
    tiempo = 0;
    limite = tope;
    techo = hasta;
}

void alargalimite(int64_t ultimosello)
{
    if (modo != Modo::sinventana) {
        return;
    }
    int64_t nuevo = ultimosello + INACTIVIDAD;
    if (nuevo > techo) {
        nuevo = techo;
    }
    if (nuevo > limite) {
        limite = nuevo;
    }
}

void avanzahasta(int64_t t)
{
    if (t >= limite) {
        // The picture of the last moment before the limit is what pending shots show.
        tomafotos(limite);
        tiempo = limite;
        throw RunEnd{0};
    }
    if (t > tiempo) {
        tomafotos(t);
        tiempo = t;
    }
}

}

void wait_ms(uint16_t ms)
{
    using namespace nucleo;
    int64_t destino = tiempo + ms;
    if (modo != Modo::sinventana) {
        // An absolute deadline: what drawing cost is taken from the sleep, not added to it.
        ventana::duermehasta(destino < limite ? destino : limite);
    }
    avanzahasta(destino);
    if (modo == Modo::ventana) {
        recogeteclasventana();
    }
}

int64_t game_time()
{
    return nucleo::tiempo;
}
