// What the rest of the platform does to the drawing layer and asks of the picture it shows. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// Black pages, nothing open: the state of a program that has just started.
void reset_graphics();

// Whether drawing reaches the pages (it does until told otherwise, whatever
// the run). A replay nobody looks at may leave it off: the game never reads
// a pixel back, so its trace, sound and keys stay the same, only far sooner.
void draw_pixels(bool on);

// Closes the device's display if the game opened it and left it open.
void close_display();

// The shown page, the picture the player sees: 640x350 colour numbers,
// row-major. What shots, the window and the browser show.
const uint8_t* shown_page();

// Counts the drawing that may have changed the shown picture (drawing on the
// shown page, a page flip): a device presents only when the count moved,
// since comparing the page itself each frame would cost more than all the waiting.
uint32_t shown_page_changes();
