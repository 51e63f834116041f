// The text console used before graphics open (UTF-8 text).
#pragma once

// Clears the terminal; does nothing when standard output is not one.
void clear_console();

// printf-style output to standard output.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One line for the player on standard error, beside the game's own messages,
// which stay as they were: what the game passes over in silence but a
// player should hear of. Prefixed with the program's name; the line end is added.
void console_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
