// The key definition screen.
#include "frontend/key_definition.h"

#include "display/graphics_setup.h"
#include "game/state.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace {

struct rotulo {
    const char* texto;
    int16_t x;
    int16_t y;
};

struct accion {
    uint8_t* tecla;
    uint8_t* bandera;   // first byte read: 0 for an extended key
    rotulo rotulos[2];  // a null text ends the list
    int16_t borradesde;
    int16_t borrahasta;
};

constexpr int NACCIONES = 8;

constexpr accion acciones[NACCIONES] = {
    {&keyizq, &kkeyizq, {{"  LEFT   ", 205, 100}, {nullptr, 0, 0}}, 100, 249},
    {&keydcha, &kkeydcha, {{" RIGHT ", 217, 100}, {nullptr, 0, 0}}, 100, 249},
    {&keygiroi, &kkeygiroi, {{"ROTATE  ", 205, 70}, {"LEFT     ", 205, 100}}, 50, 199},
    {&keygirod, &kkeygirod, {{"ROTATE", 205, 70}, {"RIGHT", 205, 100}}, 50, 199},
    {&keybaj, &kkeybaj, {{"DOWN ", 230, 100}, {nullptr, 0, 0}}, 100, 249},
    {&keymirror, &kkeymirror, {{"MIRROR", 223, 100}, {nullptr, 0, 0}}, 100, 249},
    {&keysound, &kkeysound, {{"SOUND ", 223, 100}, {nullptr, 0, 0}}, 100, 249},
    {&keyquit, &kkeyquit, {{" END ", 235, 100}, {nullptr, 0, 0}}, 0, -1},
};

constexpr int16_t XTECLA = 270;
constexpr int16_t YTECLA = 130;

}  // namespace

void definekeys()
{
    cls();
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, e / 3);
    char mostrada[2] = {0, 0};
    for (int16_t i = 0; i < NACCIONES; i++) {
        const accion& a = acciones[i];
        setcolor(2);
        for (const rotulo& r : a.rotulos) {
            if (r.texto != nullptr) {
                outtextxy(r.x, r.y, r.texto);
            }
        }

        mostrada[0] = static_cast<char>(*a.bandera == 0 ? '*' : *a.tecla);
        setcolor(7);
        outtextxy(XTECLA, YTECLA, mostrada);

        // Keys typed ahead are not discarded: they answer the next actions.
        *a.bandera = read_key();
        setcolor(0);
        outtextxy(XTECLA, YTECLA, mostrada);
        if (*a.bandera == 0) {
            *a.tecla = read_key();
            mostrada[0] = '*';
        } else {
            *a.tecla = *a.bandera;
            mostrada[0] = static_cast<char>(*a.bandera);
        }
        setcolor(7);
        outtextxy(XTECLA, YTECLA, mostrada);
        wait_ms(1000);

        setcolor(0);
        for (int16_t y = a.borradesde; y <= a.borrahasta; y++) {
            line(205, y, 405, y);
        }
    }
}
