// The well: 20 rows of 10 cells, row 0 at the top, and the collision test.
#pragma once
#include <cstdint>

constexpr int8_t EMPTY = 99;

extern int8_t matriz[20][10];

// 0 when piece m in orientation r fits with its origin at well column x, row y;
// -1 when a brick would leave the well or lands on a brick.
int16_t chocapieza(int16_t m, int16_t r, int16_t x, int16_t y);
