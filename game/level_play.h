// Playing one level: its data, the stage card, the piece loop and the award.
#pragma once
#include <cstdint>

void datosdenivel();

// 0 when the level was completed (level already raised by 1); -1 game over.
int16_t game();
