// Writing pictures of colour numbers as RGB PNG files with the 16-colour palette.
#pragma once
#include <cstdint>

#include "platform/palette.h"


// colores: ancho x alto colour numbers, row-major. False when the file
// cannot be written.
bool write_png(const char* fichero, const uint8_t* colores, int ancho, int alto);
