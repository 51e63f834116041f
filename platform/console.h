// The text console used before graphics open (UTF-8 text).
#pragma once

// Clears the terminal; does nothing when standard output is not one.
void clear_console();

// printf-style output to standard output.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
