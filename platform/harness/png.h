// Writing pictures of colour numbers as RGB PNG files with the 16-colour palette.
#pragma once
#include <cstdint>

// The red, green and blue values of colour numbers 0 to 15.
extern const uint8_t paleta[16][3];

// colores: ancho x alto colour numbers, row-major. False when the file
// cannot be written.
bool escribepng(const char* fichero, const uint8_t* colores, int ancho, int alto);
