// The program's flow: start-up, the closing level, games until the player quits.
#include "game/zaldor.h"

#include <cstring>

#include "display/grafico.h"
#include "frontend/gameover.h"
#include "frontend/menu.h"
#include "game/estado.h"
#include "game/eventos.h"
#include "game/nivel.h"
#include "levels/cargador.h"
#include "levels/tabla.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/random.h"
#include "platform/run.h"

// The record after the last level read becomes the endless closing level:
// no preset, elevator and defects on, no lines to clear.
static void preparaultimonivel()
{
    scrrec& ultimo = scr[lastlevel];
    ultimo.altura = 0;
    ultimo.elevador = 1;
    ultimo.freqelevador = 5;
    ultimo.defectos = 1;
    ultimo.freqdefectos = 20;
    ultimo.lineas = 0;
    ultimo.velocidad = 0;
    ultimo.fondo = 0;
    ultimo.aceleracion = 5;
    ultimo.juego = 1;
    std::strcpy(scrname[lastlevel / 3], "LAST STAGE ");
}

// Title and menu until the player picks a stage or quits; defining the keys
// brings the title back.
static int16_t eligepartida()
{
    for (;;) {
        presentacion();
        int16_t codigo = menu();
        eventomenu(codigo);
        if (codigo != 1) {
            return codigo;
        }
    }
}

int zaldorprincipal()
{
    iniciaestado();
    e = 12;
    maxscore = 0;
    maxlines = 0;
    sonido = 1;
    vaciapantallas();
    siembrainicial();
    limpiaconsola();

    int32_t errores = cargador();
    if (errores > 0) {
        escribe("\nTotal errors : %d \n\n", errores);
        return 1;
    }
    if (modocomprobar()) {
        return 0;
    }

    preparaultimonivel();
    if (opengraph() == -1) {
        return 2;
    }

    for (;;) {
        ronda = 0;
        lines = 0;
        bonus = 1;
        score = 0;

        int16_t codigo = eligepartida();
        if (codigo == -1) {
            closegraph();
            eventoquit();
            return 0;
        }
        if (codigo >= '1' && codigo <= '9') {
            ronda = static_cast<uint8_t>(codigo - '1');
        }

        level = static_cast<uint8_t>(ronda * 3 + 1);
        do {
            datosdenivel();
        } while (game() == 0);

        gameover();
        eventorecords();
    }
}
