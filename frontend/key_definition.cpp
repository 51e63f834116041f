// The key definition screen.
#include "frontend/key_definition.h"

#include "display/graphics_setup.h"
#include "game/state.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace {

// Text and the pixel position where outtextxy writes it, in whatever style and colour are current.
struct Label {
    const char* text;
    int16_t x;
    int16_t y;
};

// One action to redefine: both pointers are written through, so the game state's key variables
// change in place; the wipe rows are blanked after the key is taken.
struct KeyAction {
    uint8_t* key;
    uint8_t* first_byte; // first byte read: 0 for an extended key
    Label labels[2];     // a null text ends the list
    int16_t wipe_from_row;
    int16_t wipe_to_row;
};

constexpr int ACTION_COUNT = 8;

// Prompts run in this order. END's wipe range of 0 to -1 makes the wipe loop run no times, so its
// label stays on screen.
constexpr KeyAction ACTIONS[ACTION_COUNT] = {
    {&keyizq, &kkeyizq, {{"  LEFT   ", 205, 100}, {nullptr, 0, 0}}, 100, 249},
    {&keydcha, &kkeydcha, {{" RIGHT ", 217, 100}, {nullptr, 0, 0}}, 100, 249},
    {&keygiroi, &kkeygiroi, {{"ROTATE  ", 205, 70}, {"LEFT     ", 205, 100}}, 50, 199},
    {&keygirod, &kkeygirod, {{"ROTATE", 205, 70}, {"RIGHT", 205, 100}}, 50, 199},
    {&keybaj, &kkeybaj, {{"DOWN ", 230, 100}, {nullptr, 0, 0}}, 100, 249},
    {&keymirror, &kkeymirror, {{"MIRROR", 223, 100}, {nullptr, 0, 0}}, 100, 249},
    {&keysound, &kkeysound, {{"SOUND ", 223, 100}, {nullptr, 0, 0}}, 100, 249},
    {&keyquit, &kkeyquit, {{" END ", 235, 100}, {nullptr, 0, 0}}, 0, -1},
};

constexpr int16_t KEY_X = 270;
constexpr int16_t KEY_Y = 130;

} // namespace

void definekeys()
{
    cls();
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, e / 3);
    char shown_key[2] = {0, 0};
    for (int16_t i = 0; i < ACTION_COUNT; i++) {
        const KeyAction& a = ACTIONS[i];
        setcolor(2);
        for (const Label& r : a.labels) {
            if (r.text != nullptr) {
                outtextxy(r.x, r.y, r.text);
            }
        }

        // The key as defined now: '*' when its first byte was 0, meaning an extended key, else its
        // character.
        shown_key[0] = static_cast<char>(*a.first_byte == 0 ? '*' : *a.key);
        setcolor(7);
        outtextxy(KEY_X, KEY_Y, shown_key);

        // Keys typed ahead are not discarded: they answer the next actions.
        *a.first_byte = read_key();
        // Redrawing the same text in black erases the old key before the new one is shown.
        setcolor(0);
        outtextxy(KEY_X, KEY_Y, shown_key);
        // A first byte of 0 means an extended key, so a second read_key gives its code; it still
        // shows as '*'.
        if (*a.first_byte == 0) {
            *a.key = read_key();
            shown_key[0] = '*';
        } else {
            *a.key = *a.first_byte;
            shown_key[0] = static_cast<char>(*a.first_byte);
        }
        setcolor(7);
        outtextxy(KEY_X, KEY_Y, shown_key);
        wait_ms(1000);

        setcolor(0);
        // Blanks x 205 to 405 over these rows; the two-line ROTATE prompts start at row 50 to
        // reach their label at y 70.
        for (int16_t y = a.wipe_from_row; y <= a.wipe_to_row; y++) {
            line(205, y, 405, y);
        }
    }
}
