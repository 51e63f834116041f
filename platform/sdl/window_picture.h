// The window's picture: the shown page and an overlay over it, scaled to the picture's size into the window's own pixels, or into a texture a renderer draws, and presented. Private to the platform: the game never includes it.
#pragma once
#include <SDL.h>

#include <cstdint>

// No time: nothing is due.
constexpr int64_t NEVER = INT64_MAX;
// No window background: what a window shows before it is drawn is undefined.
constexpr int64_t NO_BACKGROUND = -1;

// Readies the picture for the window: with a renderer, a texture in the
// window's own pixel format where it can; without one, the window's own
// pixels, which must be 32-bit words. False when it cannot be made. hint:
// the first start shows for a while where the help is. background: the pixel
// the window system paints the window with before anything is drawn, or
// NO_BACKGROUND; where it is the picture's black, the first picture sends
// only the rows that are not black, straight to the window system.
bool open_picture(SDL_Window* window, SDL_Renderer* renderer, bool hint, int64_t background);
// Lets go of the window's pixels or destroys the texture, and closes the help.
void close_picture();
// The picture is there to present.
bool picture_open();

// Reads the display's refresh rate: one frame of it, and the grid that
// waits nothing calls sooner end together on.
void measure_refresh_rate(SDL_Window* window);
int64_t frame_ns();
int64_t wake_grid_ns();

// The window must be painted whole at the next present, whatever the page holds.
void repaint_picture();
// The page, the overlay or the window changed since the last present.
bool picture_changed(int64_t now);
// Brings the scaled picture up to date and shows it in the window.
void present_picture();
// Wall time of the last present; 0: none since the window opened.
int64_t last_present_ns();
// Whether a pass of the wipe, presented now, would change what the window shows.
bool pass_changes_picture();
// Paints the whole picture into the renderer's back buffer or the window's own pixels, as a present would, without showing it.
void paint_whole_picture();

// When the overlay next changes on its own (the hint or the line telling of
// a failed save goes), or NEVER.
int64_t overlay_deadline(int64_t now);
// The player pressed a key: the first start's hint has done its work.
void close_hint();

// The help is the window's: while it shows, the clock is held.
bool help_open();
void open_help();
void close_help();
