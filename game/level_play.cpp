// Playing one level: its data, the stage card, the set-up, the piece loop, the awards and the end count.
#include "game/level_play.h"
#include "display/cells.h"
#include "display/graphics_setup.h"
#include "display/play_screen.h"
#include "game/falling_piece.h"
#include "game/elevator.h"
#include "game/state.h"
#include "game/trace_events.h"
#include "game/line_clearing.h"
#include "game/pieces.h"
#include "game/well.h"
#include "levels/level_table.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include <cstdio>
#include <cstring>

namespace {

struct premio {
    const char* texto;
    int color;
    uint32_t puntos;
};

// By the rows one clearing removed; any count but 1, 2, 4 and 5 takes the third.
constexpr premio premiolineas[5] = {
    {"SIMPLE 100", 3, 100},
    {"DOBLE 250", 3, 250},
    {"TRIPLE 500", 3, 500},
    {"TETRA 5000", 14, 5000},
    {"ZALDOR 25000", 12, 25000},
};

// By the empty rows left at the end of a level: 18, 19, 20.
constexpr premio premiofinal[3] = {
    {"18 LINES  500", 7, 500},
    {"19 LINES  2000", 7, 2000},
    {"COMPLET  10000", 7, 10000},
};

} // namespace

static void borramensajes()
{
    setcolor(0);
    for (int y = 300; y <= 339; ++y) {
        line(350, y, 640, y);
    }
}

// The multiplier is a byte: it stops at 255 rather than wrap to 0 and
// void every later award.
static void subebonus()
{
    if (bonus < 255) {
        ++bonus;
    }
}

static void tarjetadefase()
{
    cls();
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, e);
    setcolor(12);
    outtextxy(13 * e, 2 * e, "STAGE");

    char numero[8];
    std::snprintf(numero, sizeof numero, "%d", round_counter + 1);
    const int n = static_cast<int>(std::strlen(numero));
    setcolor(13);
    outtextxy(25 * e - 40 * n, 10 * e, numero);

    // Centred by the whole stored name, the newline of the level file included.
    const int largo = static_cast<int>(std::strlen(scrname[round_counter]));
    setcolor(14);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, e / 2);
    outtextxy(287 - 12 * largo, 21 * e, scrname[round_counter]);

    discard_keys();
    read_key();

    setcolor(0);
    cleardevice();
    setvisualpage(1);
    setactivepage(0);
    wait_ms(500);

    pantalla1();
    pintanextlevels();

    ++round_counter;
    bonus = 1;
}

static void preparanivel()
{
    typefaulties = 255;
    freq = 0;
    setvisualpage(1);
    setactivepage(0);
    pintanumeros();

    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 10; ++c) {
            matriz[r][c] = EMPTY;
        }
    }
    for (int r = 20 - height; r < 20; ++r) {
        for (int c = 0; c < 10; ++c) {
            matriz[r][c] = static_cast<int8_t>(scr[level].pantalla[r][c]);
        }
    }
    pintazaldor();

    for (int16_t x = 6; x <= 10; ++x) {
        for (int16_t y = 3; y <= 7; ++y) {
            borraladrillo(x, y);
        }
    }
    pintafaulties(0);
    setvisualpage(0);

    // Full rows of the preset go before play and earn nothing.
    while (borralineas() != 0) {
    }

    setcolor(0);
    for (int y = 4 * e; y <= 8 * e - 1; ++y) {
        line(7 * e, y, 11 * e - 1, y);
    }
}

static void sonidodecaida()
{
    for (int16_t hz = 300; hz > 100 && sonido == 1; hz -= 5) {
        speaker_tone(static_cast<uint16_t>(hz));
        wait_ms(1);
    }
    speaker_off();
}

static void ruidodelineas(int16_t n)
{
    for (int32_t i = 0; i < int32_t{n} * 75 && sonido == 1; ++i) {
        const int32_t r = random_value();
        speaker_tone(static_cast<uint16_t>(r * 100 / 32768 * 2 + 150));
        wait_ms(1);
    }
    speaker_off();
}

static void premia(int16_t n)
{
    const premio& p = premiolineas[n == 1 ? 0 : n == 2 ? 1 : n == 4 ? 3 : n == 5 ? 4 : 2];
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
    setcolor(p.color);
    outtextxy(350, 300, p.texto);
    score += p.puntos * bonus;
    pintascore();
    if (n == 4 || n == 5) {
        subebonus();
        pintabonus();
    }
}

static void cuentalineas(int16_t n)
{
    ruidodelineas(n);
    freq = 0;
    lines = static_cast<uint16_t>(lines + n);
    linestogo = linestogo > n ? static_cast<uint16_t>(linestogo - n) : 0;
    pintalines();
    pintalinestogo();

    const int32_t a = scr[level].aceleracion;
    speed = speed - (600 - speed) * 4 * a / 600;
    pintaspeed();

    premia(n);

    // Rows completed only by settling lasting bricks go without reward.
    while (borralineas() > 0) {
    }
}

static bool filavacia(int r)
{
    for (int c = 0; c < 10; ++c) {
        if (matriz[r][c] != EMPTY) {
            return false;
        }
    }
    return true;
}

static int16_t cuentavacias()
{
    int16_t vacias = 0;
    for (int r = 0; r < 20; ++r) {
        if (!filavacia(r)) {
            break;
        }
        ++vacias;
        for (int c = 0; c < 10; ++c) {
            pintaladrillo(static_cast<int16_t>(c + 16), static_cast<int16_t>(r + 3), 10);
        }
        score += 25u * bonus;
        pintascore();
        // The tone is left on into the next row.
        if (sonido == 1) {
            speaker_tone(static_cast<uint16_t>(100 + 4 * r));
        }
        wait_ms(10);
    }
    speaker_off();
    borramensajes();
    return vacias;
}

static void premiofinaldenivel(int16_t vacias)
{
    if (vacias < 18) {
        return;
    }
    const premio& p = premiofinal[vacias - 18];
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
    for (int vez = 0; vez < 3; ++vez) {
        setcolor(p.color);
        outtextxy(350, 300, p.texto);
        wait_ms(500);
        borramensajes();
        wait_ms(500);
    }
    score += p.puntos;
    pintascore();
}

void datosdenivel()
{
    const scrrec& d = scr[level];
    speed = d.velocidad;
    linestogo = d.lineas;
    height = d.altura;
    lift = d.elevador;
    freq = 0;
    freqlift = d.freqelevador;
    faulties = d.defectos;
    freqfaulties = d.freqdefectos;
    zaldor = d.juego;
    newpiece = pick_piece();
}

int16_t game()
{
    if ((level - 1) % 3 == 0) {
        tarjetadefase();
    }
    preparanivel();
    trace_level();

    while (linestogo > 0 || level == lastlevel) {
        if (caeunapieza() == -1) {
            trace_over(over_reason == 1 ? "quit" : "full");
            return -1;
        }
        borramensajes();
        sonidodecaida();

        if (lift == 1) {
            ++freq;
            if (freq == freqlift) {
                freq = 0;
                autolift();
            }
        }

        const int16_t n = borralineas();
        if (n > 0) {
            cuentalineas(n);
        }
        pintaheight();
        trace_piece(landed_piece, landed_orientation, landed_column, landed_row, n);
    }

    const int16_t vacias = cuentavacias();
    premiofinaldenivel(vacias);
    wait_ms(3000);

    ++level;
    if (level != lastlevel) {
        trace_level_end(static_cast<uint8_t>(level - 1), vacias);
        return 0;
    }

    settextstyle(TRIPLEX_FONT, HORIZ_DIR, e / 3);
    setcolor(15);
    outtextxy(350, 300, "1,000,000 PTS");
    wait_ms(7000);
    score += 1000000;
    borramensajes();
    trace_level_end(static_cast<uint8_t>(level - 1), vacias);
    return 0;
}
