// The title screen and the menu with its timed key poll.
#include "frontend/menu.h"

#include "display/graphics_setup.h"
#include "frontend/key_definition.h"
#include "game/state.h"
#include "game/trace_events.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace {

struct Prompt {
    const char* text;
    int8_t colour;
    int16_t x;
    int16_t last_row; // wiped down to here when the prompt times out
};

constexpr int16_t PROMPT_ROW = 300;

constexpr Prompt PROMPTS[5] = {
    {"  SPACE TO START  ", 3, 135, 334},        {"'K' DEFINE NEW KEYS     ", 14, 105, 334},
    {"'1-9' SELECT STAGE  ", 2, 125, 334},      {"'Q' TO QUIT   ", 4, 180, 339},
    {"PROGRAMED  BY  T.M.BE.K.", 15, 110, 339},
};

void wipe_prompt_band(int16_t last_row)
{
    setcolor(0);
    for (int16_t y = PROMPT_ROW; y <= last_row; y++) {
        line(0, y, 639, y);
    }
}

} // namespace

void presentacion()
{
    cls();
    setcolor(7);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 7);
    outtextxy(170, 10, "KESTRON");
    setcolor(14);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    outtextxy(240, 100, "PRESENTS");
    setcolor(12);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 10);
    outtextxy(60, 110, "ZALDOR");
}

int16_t menu()
{
    discard_keys();
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, e / 3);
    for (;;) {
        for (const Prompt& a : PROMPTS) {
            setcolor(a.colour);
            outtextxy(a.x, PROMPT_ROW, a.text);
            int16_t choice = teclado();
            if (choice != 2) {
                return choice;
            }
            // The credit line stays a second longer; a key pressed during
            // that second is kept for the next prompt.
            if (&a == &PROMPTS[4]) {
                discard_keys();
                wait_ms(1000);
            }
            wipe_prompt_band(a.last_row);
        }
    }
}

int16_t teclado()
{
    // Worked out in 16 bits like the original: the stage digits the level
    // file has room for.
    const int16_t highest_digit = static_cast<int16_t>(static_cast<int16_t>(lastlevel) / 3 + 48);
    for (int16_t f = 0; f < 1000; f++) {
        if (key_waiting()) {
            // Read as a signed character: bytes 128 to 255 never answer.
            const int8_t c = static_cast<int8_t>(read_key());
            if (c == ' ') {
                return 0;
            }
            if (c == 'k') {
                definekeys();
                report_settings();
                trace_keys();
                return 1;
            }
            if (c == 'q') {
                return -1;
            }
            if (c >= '1' && c <= '9' && c <= highest_digit) {
                return c;
            }
        }
        wait_ms(1);
    }
    return 2;
}
