// The text console used before graphics open (UTF-8 text).
#pragma once

// Clears the terminal; does nothing when standard output is not one.
void limpiaconsola();

// printf-style output to standard output.
void escribe(const char* formato, ...) __attribute__((format(printf, 1, 2)));
