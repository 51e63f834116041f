// The window's events: what the player types and presses, and what the window system says of the window.
#include "platform/sdl/window_events.h"

#include "platform/arrow_keys.h"
#include "platform/held_clock.h"
#include "platform/pause.h"
#include "platform/run_end.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_picture.h"
#include "platform/sdl/x11_connection.h"

namespace {

SDL_Window* window = nullptr;
bool full_screen = false;
// The keypad digit just given from its key event, whose text event follows.
char skip_text = 0;
// The key that closed the help: its text is not the game's either.
bool swallow_text = false;

void pause_or_play_on()
{
    SDL_SetWindowTitle(window, toggle_pause() ? "ZALDOR (pausa)" : "ZALDOR");
}

void toggle_full_screen()
{
    full_screen = !full_screen;
    SDL_SetWindowFullscreen(window, full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(full_screen ? SDL_DISABLE : SDL_ENABLE);
    repaint_picture();
}

void handle_key(const SDL_KeyboardEvent& k)
{
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    const bool enter = k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER;
    skip_text = 0;
    swallow_text = false;
    close_hint();
    // The help is the window's: the key that closes it, F1 that opens it, never reach the game.
    if (help_open()) {
        if (k.repeat == 0) {
            close_help();
        }
        swallow_text = true;
        return;
    }
    if (k.keysym.sym == SDLK_F1) {
        if (k.repeat == 0) {
            open_help();
        }
        return;
    }
    if (alt && enter) {
        if (k.repeat == 0) {
            toggle_full_screen();
        }
        return;
    }
    if (k.keysym.sym == SDLK_PAUSE) {
        if (k.repeat == 0) {
            pause_or_play_on();
        }
        return;
    }
    uint8_t b[2];
    int n = sdl_key_bytes(k.keysym, b);
    if (n == 1 && b[0] >= '0' && b[0] <= '9') {
        skip_text = static_cast<char>(b[0]);
    }
    n = arrows_as_keypad(b, n);
    if (n > 0) {
        press_unless_paused(b, n);
    }
}

void handle_text(const char* text)
{
    if (swallow_text) {
        swallow_text = false;
        return;
    }
    if (skip_text != 0 && text[0] == skip_text && text[1] == 0) {
        skip_text = 0;
        return;
    }
    uint8_t b[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    const int n = sdl_text_bytes(text, b, static_cast<int>(sizeof b));
    for (int i = 0; i < n; i++) {
        press_unless_paused(b + i, 1);
    }
}

void handle_gamepad(const SDL_Event& ev)
{
    uint8_t b[2];
    const int n = handle_gamepad_event(ev, b);
    if (n == 0) {
        return;
    }
    close_hint();
    if (help_open()) {
        close_help();
        return;
    }
    press_unless_paused(b, n);
}

[[noreturn]] void end_by_window()
{
    throw RunEnd{0, true};
}

void handle(const SDL_Event& ev)
{
    switch (ev.type) {
    case SDL_QUIT:
        end_by_window();
    case SDL_SYSWMEVENT:
        note_window_system_event(*ev.syswm.msg);
        break;
    case SDL_KEYDOWN:
        handle_key(ev.key);
        break;
    case SDL_TEXTINPUT:
        handle_text(ev.text.text);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
        handle_gamepad(ev);
        break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            end_by_window();
        case SDL_WINDOWEVENT_FOCUS_LOST:
            hold_clock(HELD_BY_FOCUS);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            release_clock(HELD_BY_FOCUS);
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            measure_refresh_rate(window);
            repaint_picture();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            repaint_picture();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

}

void reset_window_input(SDL_Window* w)
{
    window = w;
    skip_text = 0;
    swallow_text = false;
    full_screen = false;
}

void handle_window_events()
{
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        handle(ev);
    }
    // A window destroyed from outside ends the run as a close does.
    if (window_destroyed()) {
        end_by_window();
    }
    // A signal wakes the window's waits; the run ends here.
    end_run_if_signalled();
}
