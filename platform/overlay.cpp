// The device's overlays, drawn with the game's own line drawer and fonts on a copy of the shown page.
#include "platform/overlay.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/arrow_keys.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/key_names.h"
#include "platform/lines.h"
#include "platform/settings_control.h"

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

// What each key of the map does, in the key map's order.
constexpr const char* ACTION_NAMES[8] = {"rotate left", "rotate right",    "move right",   "move left",
                                         "move down",   "sound on or off", "end the game", "mirror"};
enum Action { ROTATE_LEFT, ROTATE_RIGHT, RIGHT, LEFT, DOWN, SOUND, QUIT, MIRROR };

std::string joined(const std::vector<int>& actions, const char* joint)
{
    std::string text;
    for (size_t i = 0; i < actions.size(); i++) {
        text += (i == 0 ? "" : joint) + std::string(ACTION_NAMES[actions[i]]);
    }
    return text;
}

// What the falling piece does with a key bound to all of bound, as it tests
// the key map: a turn (left first) and a move (left first) together, else
// down, else the mirror (only a five-brick piece has one), else the sound
// and the end, both. A defective piece heeds only the sound and the end.
std::string what_the_key_does(const std::string& key, const std::vector<int>& bound)
{
    auto has = [&](int a) { return std::find(bound.begin(), bound.end(), a) != bound.end(); };
    std::vector<int> done;
    if (has(ROTATE_LEFT) || has(ROTATE_RIGHT) || has(LEFT) || has(RIGHT)) {
        if (has(ROTATE_LEFT) || has(ROTATE_RIGHT)) {
            done.push_back(has(ROTATE_LEFT) ? ROTATE_LEFT : ROTATE_RIGHT);
        }
        if (has(LEFT) || has(RIGHT)) {
            done.push_back(has(LEFT) ? LEFT : RIGHT);
        }
    } else if (has(DOWN)) {
        done.push_back(DOWN);
    } else if (has(MIRROR)) {
        done.push_back(MIRROR);
    } else {
        for (int a : {SOUND, QUIT}) {
            if (has(a)) {
                done.push_back(a);
            }
        }
    }
    std::vector<int> not_done;
    std::vector<int> sometimes;
    for (int a : bound) {
        if (std::find(done.begin(), done.end(), a) == done.end()) {
            not_done.push_back(a);
            if (a == SOUND || a == QUIT) {
                sometimes.push_back(a);
            }
        }
    }
    std::string text = key + " does " + joined(done, " and ") + (done.size() > 1 ? " at once" : "");
    if (!not_done.empty()) {
        text += ", not " + joined(not_done, " or ");
    }
    if (!sometimes.empty()) {
        text += " (" + joined(sometimes, " and ") + " on a defective piece" +
            (done.front() == MIRROR ? " or one of four bricks" : "") + ")";
    }
    return text;
}

// One line of the help: the key in yellow, what it does in white.
void help_line(int x, int y, const char* key, const char* what)
{
    text(SMALL_FONT, SMALL_SIZE, x, y, 14, key);
    text(SMALL_FONT, SMALL_SIZE, x + 90, y, 15, what);
}

// The help's notes, each too wide for the box broken into lines that fit.
constexpr int NOTE_WIDTH = 520;

void help(const PlayerSettings& s)
{
    box(40, 8, 599, 341, 1, 15);
    centred_text(TRIPLEX_FONT, 2, 12, 14, "HELP");
    // The key map's order: rotate left, rotate right, right, left, down, sound, quit, mirror.
    constexpr int ORDER[8] = {3, 2, 4, 0, 1, 7, 5, 6};
    int y = 42;
    text(SMALL_FONT, SMALL_SIZE, 60, y, 11, "Playing");
    for (int i = 0; i < 8; i++) {
        const int k = ORDER[i];
        // A key bound to more than one action is marked, and its note says what it does.
        const bool twice = std::count(s.keys, s.keys + 8, s.keys[k]) > 1;
        const int at = y + ROW * (i + 1);
        text(SMALL_FONT, SMALL_SIZE, 80, at, twice ? 12 : 14, key_label(s.keys[k], s.extended[k]));
        text(SMALL_FONT, SMALL_SIZE, 170, at, 15, ACTION_NAMES[k]);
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
    y = 42 + ROW * 10;
    for (const HelpNote& note : help_notes(s)) {
        std::string rest = note.text;
        while (!rest.empty() && y < 290) {
            // The longest start that fits, broken after a comma or before a bracket.
            size_t end = rest.size();
            while (text_width(SMALL_FONT, SMALL_SIZE, rest.substr(0, end).c_str()) > NOTE_WIDTH) {
                const size_t comma = rest.rfind(", ", end - 1);
                const size_t bracket = rest.rfind(" (", end - 1);
                const size_t cut = comma == std::string::npos ? bracket
                    : bracket == std::string::npos            ? comma + 1
                                                              : std::max(comma + 1, bracket);
                if (cut == std::string::npos || cut == 0) {
                    break;
                }
                end = cut;
            }
            text(SMALL_FONT, SMALL_SIZE, rest == note.text ? 60 : 80, y, note.twice ? 12 : 15,
                 rest.substr(0, end).c_str());
            rest = rest.substr(std::min(rest.size(), end + 1));
            y += ROW;
        }
    }
    centred_text(SMALL_FONT, SMALL_SIZE, 300, 7, "A gamepad plays too: the d-pad moves, the buttons turn.");
    centred_text(SMALL_FONT, SMALL_SIZE, 320, 15, "Any key closes the help.");
}

// Right of the title's last letters and above its bottom line, where the
// title screen has nothing: the first start opens there, with the default
// keys, the keypad's, which the arrows stand in for.
void hint()
{
    box(452, 236, 627, 282, 1, 15);
    text(SMALL_FONT, SMALL_SIZE, 464, 242, 15, "Arrows or keypad play");
    text(SMALL_FONT, SMALL_SIZE, 464, 260, 14, "Press F1 for help");
}

// Across the top edge, over the page for a few seconds: the player's
// change holds for this run but the next start will not know it.
void not_saved()
{
    char line[160];
    std::snprintf(line, sizeof line, "Your settings could not be saved: %s", last_settings_save_failure());
    box(20, 2, 619, 22, 4, 15);
    centred_text(SMALL_FONT, SMALL_SIZE, 6, 15, line);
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
    case Overlay::NOT_SAVED:
        not_saved();
        break;
    case Overlay::NONE:
        break;
    }
    target = nullptr;
}

std::vector<HelpNote> help_notes(const PlayerSettings& s)
{
    std::vector<HelpNote> notes;
    if (default_key_map(s)) {
        notes.push_back({"With these keys the arrows play too: left 4, right 6, down 2, up 5.", false});
    }
    bool told[8] = {};
    for (int k = 0; k < 8; k++) {
        std::vector<int> bound;
        for (int other = k; other < 8; other++) {
            if (!told[other] && s.keys[other] == s.keys[k]) {
                bound.push_back(other);
                told[other] = true;
            }
        }
        if (bound.size() > 1) {
            notes.push_back({what_the_key_does(key_label(s.keys[k], s.extended[k]), bound), true});
        }
    }
    return notes;
}
