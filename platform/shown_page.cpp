// What a device last presented of the shown page.
#include "platform/shown_page.h"

#include <cstring>

// Notes the page's change count first, then compares every row; before the first take, all rows
// count as changed. One span is copied, unchanged rows between included: rows 3 and 7 changing
// copies rows 3 to 7.
bool PresentedPicture::take_changed_rows(int& first, int& last)
{
    const uint8_t* page = shown_page();
    changes_seen = shown_page_changes();
    first = -1;
    last = -1;
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        const int at = y * SCREEN_WIDTH;
        if (!filled || std::memcmp(page + at, pixels + at, SCREEN_WIDTH) != 0) {
            if (first < 0) {
                first = y;
            }
            last = y;
        }
    }
    filled = true;
    if (first < 0) {
        return false;
    }
    std::memcpy(pixels + first * SCREEN_WIDTH, page + first * SCREEN_WIDTH,
                static_cast<size_t>(last - first + 1) * SCREEN_WIDTH);
    return true;
}

bool PresentedPicture::differs() const
{
    // Compares the whole picture and copies nothing, leaving changes_seen as it was.
    return !filled || std::memcmp(shown_page(), pixels, sizeof pixels) != 0;
}
