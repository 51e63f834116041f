// The program's flow: start-up, the closing level, games until the player quits.
#include "game/program.h"

#include <cstring>

#include "display/graphics_setup.h"
#include "frontend/game_over.h"
#include "frontend/menu.h"
#include "game/level_play.h"
#include "game/state.h"
#include "game/trace_events.h"
#include "levels/level_table.h"
#include "levels/loader.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/random.h"
#include "platform/start_level.h"

namespace {

// The record after the last level read becomes the endless closing level:
// no preset, elevator and defects on, no lines to clear.
void prepare_closing_level()
{
    scrrec& closing = scr[lastlevel];
    closing.altura = 0;
    closing.elevador = 1;
    closing.freqelevador = 5;
    closing.defectos = 1;
    closing.freqdefectos = 20;
    closing.lineas = 0;
    closing.velocidad = 0;
    closing.fondo = 0;
    closing.aceleracion = 5;
    closing.juego = 1;
    std::strcpy(scrname[lastlevel / 3], "LAST STAGE ");
}

// Title and menu until the player picks a stage or quits; defining the keys
// brings the title back.
int16_t choose_game()
{
    for (;;) {
        presentacion();
        int16_t menu_code = menu();
        trace_menu(menu_code);
        if (menu_code != 1) {
            return menu_code;
        }
    }
}

} // namespace

int32_t load_data_files()
{
    empty_preset_screens();
    int32_t error_count = cargador();
    if (error_count > 0) {
        console_print("\nTotal errors : %d \n\n", error_count);
    }
    return error_count;
}

int program_main()
{
    reset_game_state();
    e = 12;
    maxscore = 0;
    maxlines = 0;
    sonido = 1;
    apply_saved_settings();
    seed_random_for_run();
    clear_console();

    if (load_data_files() > 0) {
        return 1;
    }
    apply_kept_records();

    prepare_closing_level();
    check_start_level(lastlevel);
    if (opengraph() == -1) {
        return 2;
    }

    // A designer's start level plays the first game at once, without the menu.
    bool first_game = true;
    for (;;) {
        round_counter = 0;
        lines = 0;
        bonus = 1;
        score = 0;

        if (first_game && start_level() != 0) {
            level = start_level();
            round_counter = static_cast<uint8_t>((level - 1) / 3);
            // The first level of a stage shows its card, which opens the screen.
            if ((level - 1) % 3 != 0) {
                open_stage_screen();
            }
        } else {
            int16_t menu_code = choose_game();
            if (menu_code == -1) {
                closegraph();
                trace_quit();
                return 0;
            }
            if (menu_code >= '1' && menu_code <= '9') {
                round_counter = static_cast<uint8_t>(menu_code - '1');
            }
            level = static_cast<uint8_t>(round_counter * 3 + 1);
        }
        first_game = false;
        do {
            datosdenivel();
        } while (game() == 0);

        gameover();
        trace_records();
    }
}
