// Playing one level: its data, the stage card, the set-up, the piece loop, the awards and the end count.
#include "game/level_play.h"

#include <cstdio>
#include <cstring>

#include "display/cells.h"
#include "display/graphics_setup.h"
#include "display/play_screen.h"
#include "game/elevator.h"
#include "game/falling_piece.h"
#include "game/line_clearing.h"
#include "game/pieces.h"
#include "game/state.h"
#include "game/trace_events.h"
#include "game/well.h"
#include "levels/level_table.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/speaker.h"

namespace {

// One award: the text drawn at (350, 300), its colour, and the points before any multiplier.
struct Award {
    const char* text;
    int colour;
    uint32_t points;
};

// By the rows one clearing removed; any count but 1, 2, 4 and 5 takes the third.
constexpr Award CLEARING_AWARDS[5] = {
    {"SIMPLE 100", 3, 100},   {"DOBLE 250", 3, 250},       {"TRIPLE 500", 3, 500},
    {"TETRA 5000", 14, 5000}, {"ZALDOR 25000", 12, 25000},
};

// By the empty rows left at the end of a level: 18, 19, 20.
constexpr Award LEVEL_END_AWARDS[3] = {
    {"18 LINES  500", 7, 500},
    {"19 LINES  2000", 7, 2000},
    {"COMPLET  10000", 7, 10000},
};

// Blacks out x 350 to 640, y 300 to 339, the band where every award text is drawn.
void clear_message_area()
{
    setcolor(0);
    for (int y = 300; y <= 339; ++y) {
        line(350, y, 640, y);
    }
}

// The multiplier is a byte: it stops at 255 rather than wrap to 0 and
// void every later award.
void raise_bonus()
{
    if (bonus < 255) {
        ++bonus;
    }
}

// round_counter still holds the previous stage here, so the card shows round_counter + 1.
// open_stage_screen raises it afterwards.
void show_stage_card()
{
    cls();
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, e);
    setcolor(12);
    outtextxy(13 * e, 2 * e, "STAGE");

    char stage_number[8];
    std::snprintf(stage_number, sizeof stage_number, "%d", round_counter + 1);
    const int n = static_cast<int>(std::strlen(stage_number));
    setcolor(13);
    // The x position moves 40 pixels left for each digit. For example, stage 12 starts at 25 * e -
    // 80.
    outtextxy(25 * e - 40 * n, 10 * e, stage_number);

    // Centred by the whole stored name, the newline of the level file included.
    const int name_length = static_cast<int>(std::strlen(scrname[round_counter]));
    setcolor(14);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, e / 2);
    // A 10-character name starts at x 287 - 120 = 167.
    outtextxy(287 - 12 * name_length, 21 * e, scrname[round_counter]);

    discard_keys();
    // Buffered keys are dropped first, so only a fresh key leaves the card.
    read_key();

    open_stage_screen();
}

} // namespace

// Page 1 stays shown while page 0 is cleared and drawn. The bonus multiplier restarts at 1 with
// each stage.
void open_stage_screen()
{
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

namespace {

// typefaulties 255 means no defect is pending. freq restarts the elevator count. Only the bottom
// height rows of the level's preset are copied, and the rest stay empty.
void prepare_level()
{
    typefaulties = 255;
    freq = 0;
    setvisualpage(1);
    setactivepage(0);
    pintanumeros();

    for (int r = 0; r < WELL_ROWS; ++r) {
        for (int c = 0; c < WELL_COLUMNS; ++c) {
            matriz[r][c] = EMPTY;
        }
    }
    for (int r = WELL_ROWS - height; r < WELL_ROWS; ++r) {
        for (int c = 0; c < WELL_COLUMNS; ++c) {
            matriz[r][c] = static_cast<int8_t>(scr[level].pantalla[r][c]);
        }
    }
    pintazaldor();

    // Clears cells 6 to 10 by 3 to 7, around where caeunapieza draws the next-piece preview at
    // column 7 or 8, row 4.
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

void play_landing_sound()
{
    // The pitch drops from 300 Hz to 105 Hz in 5 Hz steps, 40 tones of about 1 ms each. It stops
    // at once if sound is switched off.
    for (int16_t hz = 300; hz > 100 && sonido == 1; hz -= 5) {
        speaker_tone(static_cast<uint16_t>(hz));
        wait_ms(1);
    }
    speaker_off();
}

void play_clearing_noise(int16_t n)
{
    for (int32_t i = 0; i < int32_t{n} * 75 && sonido == 1; ++i) {
        const int32_t r = random_value();
        // r * 100 / 32768 lies in 0 to 99, which gives even pitches from 150 to 348 Hz. Two rows
        // play 150 tones.
        speaker_tone(static_cast<uint16_t>(r * 100 / 32768 * 2 + 150));
        wait_ms(1);
    }
    speaker_off();
}

void award_clearing(int16_t n)
{
    // n = 3, or any count of 6 or more, takes TRIPLE. The points are multiplied before the bonus
    // rises. For example, TETRA at bonus 2 adds 10000, and the bonus becomes 3.
    const Award& p = CLEARING_AWARDS[n == 1 ? 0 : n == 2 ? 1 : n == 4 ? 3 : n == 5 ? 4 : 2];
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
    setcolor(p.colour);
    outtextxy(350, 300, p.text);
    score += p.points * bonus;
    pintascore();
    if (n == 4 || n == 5) {
        raise_bonus();
        pintabonus();
    }
}

void count_cleared_rows(int16_t n)
{
    play_clearing_noise(n);
    freq = 0;
    lines = static_cast<uint16_t>(lines + n);
    // linestogo is clamped at 0 so it never wraps below zero.
    linestogo = linestogo > n ? static_cast<uint16_t>(linestogo - n) : 0;
    pintalines();
    pintalinestogo();

    const int32_t a = scr[level].aceleracion;
    // A landing raises speed by (600 - speed) * a / 600, and a clearing lowers it by four times
    // that. For example, speed 300 with a 6 drops to 288.
    speed = speed - (600 - speed) * 4 * a / 600;
    pintaspeed();

    award_clearing(n);

    // Rows completed only by settling lasting bricks go without reward.
    while (borralineas() > 0) {
    }
}

bool row_is_empty(int r)
{
    for (int c = 0; c < WELL_COLUMNS; ++c) {
        if (matriz[r][c] != EMPTY) {
            return false;
        }
    }
    return true;
}

int16_t count_empty_rows()
{
    // Counts down from the top row until the first row holding a brick. Each counted row is swept
    // and pays 25 * bonus; 18 rows at bonus 2 pay 900.
    int16_t empty_rows = 0;
    for (int r = 0; r < WELL_ROWS; ++r) {
        if (!row_is_empty(r)) {
            break;
        }
        ++empty_rows;
        for (int c = 0; c < WELL_COLUMNS; ++c) {
            pintaladrillo(static_cast<int16_t>(c + WELL_LEFT), static_cast<int16_t>(r + WELL_TOP), SWEEP_BRICK);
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
    clear_message_area();
    return empty_rows;
}

void award_level_end(int16_t empty_rows)
{
    // Fewer than 18 empty rows earn nothing. 18 maps to index 0, 19 to 1 and 20 to 2.
    if (empty_rows < 18) {
        return;
    }
    const Award& p = LEVEL_END_AWARDS[empty_rows - 18];
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
    for (int flash = 0; flash < 3; ++flash) {
        setcolor(p.colour);
        outtextxy(350, 300, p.text);
        wait_ms(500);
        clear_message_area();
        wait_ms(500);
    }
    // The level-end points are not multiplied by the bonus.
    score += p.points;
    pintascore();
}

} // namespace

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
    // zaldor is set before pick_piece, since the draw reads it to choose the piece set.
    zaldor = d.juego;
    newpiece = pick_piece();
}

int16_t game()
{
    // Levels 1, 4, 7 and so on open a stage, so a stage holds three levels.
    if ((level - 1) % 3 == 0) {
        show_stage_card();
    }
    prepare_level();
    trace_level();

    // On the last level the loop ignores linestogo and ends only when caeunapieza returns -1.
    while (linestogo > 0 || level == lastlevel) {
        if (caeunapieza() == -1) {
            trace_over(over_reason == 1 ? "quit" : "full");
            return -1;
        }
        clear_message_area();
        play_landing_sound();

        if (lift == 1) {
            ++freq;
            // With the elevator on, every freqlift-th landing pushes a row in.
            if (freq == freqlift) {
                freq = 0;
                autolift();
            }
        }

        const int16_t n = borralineas();
        if (n > 0) {
            count_cleared_rows(n);
        }
        pintaheight();
        trace_piece(landed_piece, landed_orientation, landed_column, landed_row, n);
    }

    const int16_t empty_rows = count_empty_rows();
    award_level_end(empty_rows);
    wait_ms(3000);

    ++level;
    // Past this point level equals lastlevel. The level-end event still reports level - 1, the
    // level just finished.
    if (level != lastlevel) {
        trace_level_end(static_cast<uint8_t>(level - 1), empty_rows);
        return 0;
    }

    settextstyle(TRIPLEX_FONT, HORIZ_DIR, e / 3);
    setcolor(15);
    outtextxy(350, 300, "1,000,000 PTS");
    wait_ms(7000);
    // The million is added only after the 7-second display. The trace that follows includes it.
    score += 1000000;
    clear_message_area();
    trace_level_end(static_cast<uint8_t>(level - 1), empty_rows);
    return 0;
}
