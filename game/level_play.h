// Playing one level: its data, the stage card, the piece loop and the award.
#pragma once
#include <cstdint>

void datosdenivel();

// 0 when the level was completed (level already raised by 1); -1 game over.
int16_t game();

// The play screen of the stage round_counter, drawn behind a black page as
// after the stage card; round_counter then counts the stage from 1. A
// designer's start in the middle of a stage opens it this way, with no card.
void open_stage_screen();
