// What a device last presented of the shown page, so that it converts only the rows that changed. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

#include "platform/graphics.h"
#include "platform/graphics_control.h"

struct PresentedPicture {
    uint8_t pixels[SCREEN_PIXELS];
    bool filled = false;
    uint32_t changes_seen = 0;

    // Copies the rows of the shown page that differ from the last present;
    // false when none did. first and last are the rows copied.
    bool take_changed_rows(int& first, int& last);
    // The shown page differs from what was presented.
    bool differs() const;
};
