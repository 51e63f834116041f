// The picture the player sees: what shots, the window and the browser show. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

#include "platform/graphics.h"

// The shown page: 640x350 colour numbers, row-major.
const uint8_t* shown_page();

// Counts the drawing that may have changed the shown picture (drawing on the
// shown page, a page flip): a backend presents only when the count moved,
// since comparing the page itself each frame would cost more than all the waiting.
uint32_t shown_page_changes();
void note_shown_page_change();

// The picture a backend last presented, so that only the rows that changed
// are converted again.
struct PresentedPicture {
    uint8_t pixels[SCREEN_WIDTH * SCREEN_HEIGHT];
    bool filled = false;
    uint32_t changes_seen = 0;

    // Copies the rows of the shown page that differ from the last present;
    // false when none did. first and last are the rows copied.
    bool take_changed_rows(int& first, int& last);
    // The shown page differs from what was presented.
    bool differs() const;
};
