// The PC speaker: a square wave at a frequency, or silence.
#pragma once
#include <cstdint>

void speaker_tone(uint16_t hz);
void speaker_off();
