// Gamepads: SDL's game controllers opened as they are plugged in, their buttons turned into the player's keys.
#include "platform/sdl/sdl_gamepad.h"

#include "platform/sdl/quiet_stderr.h"
#include "platform/settings_control.h"

namespace {

// Turns SDL game controller events into the key bytes the player's settings give. open_gamepads
// starts the controller subsystem once; plug-in and removal events then open and close controllers
// and keep a count that gamepads_open reports. A button press looks up its action's key in
// current_settings() through key_bytes. Controller handles are not kept: a removed one is found
// again by its instance id, and close_gamepads quits the subsystem and zeroes the count.
bool initialised = false;
// Controllers opened from added events, less those closed on removal; only gamepads_open reads it.
int open_count = 0;

// Where each action sits in the key map: rotate left, rotate right, right, left, down, sound, quit, mirror.
constexpr int ROTATE_LEFT = 0;
constexpr int ROTATE_RIGHT = 1;
constexpr int RIGHT = 2;
constexpr int LEFT = 3;
constexpr int DOWN = 4;
constexpr int QUIT = 6;
constexpr int MIRROR = 7;

// An extended key yields two bytes, 0 then its code; any other yields its single code byte, so out
// must have room for two either way.
int key_bytes(const PlayerSettings& s, int action, uint8_t out[2])
{
    if (s.extended[action]) {
        out[0] = 0;
        out[1] = s.keys[action];
        return 2;
    }
    out[0] = s.keys[action];
    return 1;
}

}

int gamepad_button_bytes(SDL_GameControllerButton button, const PlayerSettings& s, uint8_t out[2])
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return key_bytes(s, LEFT, out);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return key_bytes(s, RIGHT, out);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return key_bytes(s, DOWN, out);
    case SDL_CONTROLLER_BUTTON_A:
        return key_bytes(s, ROTATE_LEFT, out);
    case SDL_CONTROLLER_BUTTON_B:
        return key_bytes(s, ROTATE_RIGHT, out);
    case SDL_CONTROLLER_BUTTON_X:
    case SDL_CONTROLLER_BUTTON_Y:
        return key_bytes(s, MIRROR, out);
    case SDL_CONTROLLER_BUTTON_START:
        out[0] = ' ';
        return 1;
    case SDL_CONTROLLER_BUTTON_BACK:
        return key_bytes(s, QUIT, out);
    default:
        return 0;
    }
}

void open_gamepads()
{
    if (initialised) {
        return;
    }
    QuietStderr quiet;
    initialised = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    open_count = 0;
}

void close_gamepads()
{
    if (initialised) {
        // Quitting the subsystem closes every controller still open.
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        initialised = false;
    }
    open_count = 0;
}

bool gamepads_open()
{
    return open_count > 0;
}

int handle_gamepad_event(const SDL_Event& ev, uint8_t out[2])
{
    switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // On an added event, which is a device index; on removal below it is an instance id, so
        // the pad is looked up there rather than kept.
        if (SDL_GameControllerOpen(ev.cdevice.which) != nullptr) {
            open_count++;
        }
        return 0;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(ev.cdevice.which)) {
            SDL_GameControllerClose(pad);
            open_count--;
        }
        return 0;
    case SDL_CONTROLLERBUTTONDOWN:
        return gamepad_button_bytes(static_cast<SDL_GameControllerButton>(ev.cbutton.button), current_settings(), out);
    default:
        return 0;
    }
}
