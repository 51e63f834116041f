// PLACEHOLDER: to be replaced by its owner.
#include "platform/png.h"
bool escribepng(const char*, const uint8_t*, int, int) { return false; }
const uint8_t paleta[16][3]{};
