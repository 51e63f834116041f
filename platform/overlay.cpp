// The device's overlays, drawn with the game's own line drawer and fonts on a copy of the shown page.
#include "platform/overlay.h"

#include <cstdio>
#include <string>

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/key_names.h"
#include "platform/lines.h"

namespace {

// The stroke sink of the fonts takes no context: the target and colour of the text being drawn.
uint8_t* target = nullptr;
int ink = 15;

void stroke(int x1, int y1, int x2, int y2)
{
    draw_line_on(target, x1, y1, x2, y2, ink);
}

void text(int font, int size, int x, int y, int colour, const char* s)
{
    ink = colour;
    draw_text_strokes(font, size, x, y, s, stroke);
}

int text_width(int font, int size, const char* s)
{
    // Measured by drawing nowhere: the fonts advance the same either way.
    return draw_text_strokes(font, size, 0, 0, s, [](int, int, int, int) {});
}

void centred_text(int font, int size, int y, int colour, const char* s)
{
    text(font, size, (SCREEN_WIDTH - text_width(font, size, s)) / 2, y, colour, s);
}

// A filled box with a border, so the text reads over any picture.
void box(int left, int top, int right, int bottom, int fill, int border)
{
    for (int y = top; y <= bottom; y++) {
        draw_line_on(target, left, y, right, y, fill);
    }
    draw_line_on(target, left, top, right, top, border);
    draw_line_on(target, right, top, right, bottom, border);
    draw_line_on(target, right, bottom, left, bottom, border);
    draw_line_on(target, left, bottom, left, top, border);
}

constexpr int SMALL_SIZE = 6;
constexpr int ROW = 15;

void sign(const char* headline, const char* detail)
{
    box(170, 135, 469, 214, 1, 15);
    centred_text(TRIPLEX_FONT, 3, 142, 14, headline);
    centred_text(SMALL_FONT, SMALL_SIZE, 188, 15, detail);
}

// One line of the help: the key in yellow, what it does in white.
void help_line(int x, int y, const char* key, const char* what)
{
    text(SMALL_FONT, SMALL_SIZE, x, y, 14, key);
    text(SMALL_FONT, SMALL_SIZE, x + 90, y, 15, what);
}

void help(const PlayerSettings& s)
{
    box(40, 8, 599, 341, 1, 15);
    centred_text(TRIPLEX_FONT, 2, 12, 14, "HELP");
    // The key map's order: rotate left, rotate right, right, left, down, sound, quit, mirror.
    constexpr int ORDER[8] = {3, 2, 4, 0, 1, 7, 5, 6};
    constexpr const char* WHAT[8] = {"rotate left", "rotate right",    "move right",   "move left",
                                     "move down",   "sound on or off", "end the game", "mirror"};
    int y = 42;
    text(SMALL_FONT, SMALL_SIZE, 60, y, 11, "Playing");
    for (int i = 0; i < 8; i++) {
        const int k = ORDER[i];
        help_line(80, y + ROW * (i + 1), key_label(s.keys[k], s.extended[k]), WHAT[k]);
    }
    int x = 340;
    y = 42;
    text(SMALL_FONT, SMALL_SIZE, x, y, 11, "At the menu");
    help_line(x + 20, y + ROW, "space", "start a game");
    help_line(x + 20, y + 2 * ROW, "k", "define the keys");
    help_line(x + 20, y + 3 * ROW, "1 - 9", "choose the stage");
    help_line(x + 20, y + 4 * ROW, "q", "quit");
    y += 6 * ROW;
    text(SMALL_FONT, SMALL_SIZE, x, y, 11, "The window");
    help_line(x + 20, y + ROW, "Pause", "pause");
    help_line(x + 20, y + 2 * ROW, "Alt+Enter", "full screen");
    help_line(x + 20, y + 3 * ROW, "F1", "this help");
    centred_text(SMALL_FONT, SMALL_SIZE, 300, 7, "A gamepad plays too: the d-pad moves, the buttons turn.");
    centred_text(SMALL_FONT, SMALL_SIZE, 320, 15, "Any key closes the help.");
}

void hint()
{
    box(440, 326, 635, 346, 1, 15);
    text(SMALL_FONT, SMALL_SIZE, 452, 330, 15, "Press F1 for help");
}

}

const char* key_label(uint8_t key, bool extended)
{
    // An extended key without a name has no label a player would know.
    if (extended && script_name_of_extended(key) == nullptr) {
        return "?";
    }
    static std::string label;
    label = key_name(key, extended);
    return label.c_str();
}

void draw_overlay(uint8_t* pixels, Overlay overlay, const PlayerSettings& settings)
{
    target = pixels;
    switch (overlay) {
    case Overlay::PAUSED:
        sign("PAUSED", "Press Pause to play on");
        break;
    case Overlay::FOCUS_LOST:
        sign("PAUSED", "Back to this window to play on");
        break;
    case Overlay::HELP:
        help(settings);
        break;
    case Overlay::HINT:
        hint();
        break;
    case Overlay::NONE:
        break;
    }
    target = nullptr;
}
