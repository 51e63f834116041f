// The device a run plays on: headless (nothing to show), the SDL window or the browser's page. Private to the platform: the game never includes it.
//
// The run harness picks one at start-up; the services reach it only through
// these calls, so none of them asks which device it is.
#pragma once
#include <cstdint>

struct RecordsStore;

struct Device {
    // Opens the display and the sound; false when there is no display.
    bool (*open)();
    void (*close)();
    // Returns once the device's clock reaches game time t ms, handling its
    // events meanwhile. Headless returns at once: game time is all it has.
    void (*sleep_until)(int64_t t);
    // For a blocking read in live play: waits until a key press arrives or
    // about a frame passes, and returns the game time its clock then says.
    int64_t (*wait_for_key)();
    // Takes up to max bytes typed since the last call, in order, never
    // splitting an extended key's 0 from its scan code.
    int (*take_keys)(uint8_t* bytes, int max);
    // Presents the shown page at once (a pass of the grid wipe); the time
    // this takes is the device's own, not the game's.
    void (*show_now)();
    // The speaker changes to hz (0: silent) at game time t.
    void (*tone)(int64_t t, uint32_t hz);
    // A player's settings are kept between live runs on this device.
    bool keeps_settings;
    // Where a player's records are kept between live runs; nullptr: nowhere.
    const RecordsStore* records;
};

// The device of the run; headless until the harness chooses.
extern const Device* device;

extern const Device HEADLESS_DEVICE;
// Headless, but opening the display ends the run: a check of the data files.
extern const Device CHECK_DEVICE;
// The display of this build: the SDL window, or the browser's page.
extern const Device SCREEN_DEVICE;
