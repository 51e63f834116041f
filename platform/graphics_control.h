// What the run harness does to the drawing layer. Private to the platform: the game never includes it.
#pragma once

// Black pages, nothing open: the state of a program that has just started.
void reset_graphics();

// Closes the device's display if the game opened it and left it open.
void close_display();
