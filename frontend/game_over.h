// The game over screen and the run's records.
#pragma once
#include <cstdint>

uint8_t gameover();
