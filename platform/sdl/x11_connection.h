// The window system where SDL leaves it to us: a look and a wait on its connection, the window destroyed, the graphics card. Private to the platform: the game never includes it.
#pragma once
#include <SDL.h>

#include <cstdint>

// Before any window is made: false when the display has no graphics card to
// draw with (no render node, or an X server without direct rendering, such
// as a virtual one), where OpenGL would be drawn by the processor.
bool display_has_graphics_card();

// Before the window is shown: the window system is to paint it with pixel
// wherever nothing was drawn yet, not leave what was on the screen there.
// False where it cannot be asked (not X).
bool set_window_background(SDL_Window* window, uint32_t pixel);

// The first picture goes to the window system straight over the connection,
// as rows of 32-bit pixels in the window's own format, not through SDL's
// shared memory: on memory new to both ends every page of it costs each a
// fault, several times what sending its few lit rows costs. False where rows
// cannot be put so (not X, or the window's pixels are not 32-bit words).
bool prepare_row_puts(SDL_Window* window);
// Puts h rows of w pixels at x, y of the window; pixels holds them one after
// another.
void put_rows(int x, int y, int w, int h, const uint32_t* pixels);
// Waits until the window system has put every row, and lets go of what the puts needed.
void finish_row_puts();

// Finds the window system's connection and watches the window: from then on
// an error about it, once something else destroyed it, is no failure of ours.
void find_window_connection(SDL_Window* window);
// Just before SDL destroys our window: when something outside destroyed it
// first, SDL may still take it for shown and, to hide it, wait for its
// unmapping, which a window already gone never reports: that wait would hang
// the program for good. The unmapping is put in the connection's queue for
// that wait to find.
void before_destroying_window();
// Lets every error still on its way arrive while we still watch, then forgets
// the connection. Called once the window is destroyed, before SDL quits.
void forget_window_connection();
// True when events wait already read off the connection, in SDL's queue or
// Xlib's: no system call asks, so a wake that brings nothing costs only its wait.
bool window_events_buffered();
// Sleeps until the connection has data or the wall clock reaches until_ns,
// whichever comes first. True when it ended on data (or a signal): events may
// wait. Without a connection it sleeps until then and says events may wait,
// as it cannot tell.
bool wait_for_window_events(int64_t until_ns);
// A window system event as SDL passes it on: notes our window's destruction.
void note_window_system_event(const SDL_SysWMmsg& message);
// Something outside destroyed our window.
bool window_destroyed();
