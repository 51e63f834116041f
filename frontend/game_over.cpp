// The game over screen and the run's records.
#include "frontend/game_over.h"

#include "display/graphics_setup.h"
#include "game/state.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/records.h"
#include "platform/speaker.h"

namespace {

// A label in white above its number in light grey, in the box's size.
void paint_labelled_number(int16_t label_x, int16_t y, const char* label, uint32_t value)
{
    setcolor(15);
    outtextxy(label_x, y, label);
    setcolor(7);
    write_number(200, y + 37, value);
}

} // namespace

uint8_t gameover()
{
    for (int16_t f = 500; f > 100 && sonido == 1; f--) {
        speaker_tone(static_cast<uint16_t>(f));
        wait_ms(1);
        speaker_tone(static_cast<uint16_t>(f / 2));
        wait_ms(1);
        speaker_tone(static_cast<uint16_t>(f / 3));
        wait_ms(1);
        speaker_tone(static_cast<uint16_t>(f / 4));
        wait_ms(1);
    }
    speaker_off();
    discard_keys();
    if (sonido == 255) {
        wait_ms(2000);
    }

    cls();
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 7);
    setcolor(2);
    outtextxy(190, 0, " GAME");
    outtextxy(110, 55, "   OVER");
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 5);
    paint_labelled_number(200, 140, "SCORE ", score);
    paint_labelled_number(200, 220, "LINES ", lines);

    discard_keys();
    read_key();

    setcolor(0);
    for (int16_t y = 120; y <= 349; y++) {
        line(200, y, 600, y);
    }
    if (score > maxscore) {
        maxscore = score;
    }
    if (lines > maxlines) {
        maxlines = lines;
    }
    // Kept at once, so a window closed on this screen still keeps them.
    records_changed(maxscore, maxlines);
    paint_labelled_number(110, 140, "HIGH SCORE    ", maxscore);
    paint_labelled_number(110, 220, "MAXIMUN LINES ", maxlines);

    return read_key();
}
