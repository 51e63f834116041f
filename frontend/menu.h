// The title screen and the menu with its timed key poll.
#pragma once
#include <cstdint>

void presentacion();
// 0 space, 1 keys defined, -1 quit, 49 to 57 a stage digit.
int16_t menu();
// As menu, or 2 after 1000 polls without a menu key.
int16_t teclado();
