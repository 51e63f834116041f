// The program's flow: start-up, the closing level, games until the player quits.
#include "game/program.h"

#include <cstring>

#include "display/graphics_setup.h"
#include "frontend/game_over.h"
#include "frontend/menu.h"
#include "game/state.h"
#include "game/trace_events.h"
#include "game/level_play.h"
#include "levels/loader.h"
#include "levels/level_table.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/random.h"
#include "platform/harness/run.h"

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
        trace_menu(codigo);
        if (codigo != 1) {
            return codigo;
        }
    }
}

int program_main()
{
    reset_game_state();
    e = 12;
    maxscore = 0;
    maxlines = 0;
    sonido = 1;
    empty_preset_screens();
    seed_random_for_run();
    clear_console();

    int32_t errores = cargador();
    if (errores > 0) {
        console_print("\nTotal errors : %d \n\n", errores);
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
        round_counter = 0;
        lines = 0;
        bonus = 1;
        score = 0;

        int16_t codigo = eligepartida();
        if (codigo == -1) {
            closegraph();
            trace_quit();
            return 0;
        }
        if (codigo >= '1' && codigo <= '9') {
            round_counter = static_cast<uint8_t>(codigo - '1');
        }

        level = static_cast<uint8_t>(round_counter * 3 + 1);
        do {
            datosdenivel();
        } while (game() == 0);

        gameover();
        trace_records();
    }
}
