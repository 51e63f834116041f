// The window's icon: the 64x64 PNG that the tile tool draws from the game's bricks, compiled in at build time.
#pragma once

// A PNG file's bytes, an 8-bit palette image with a transparent ground.
extern const unsigned char WINDOW_ICON_PNG[];
extern const unsigned WINDOW_ICON_PNG_SIZE;
