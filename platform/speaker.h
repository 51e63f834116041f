// The PC speaker: a square wave at a frequency, or silence.
#pragma once
#include <cstdint>

void pitido(uint16_t hz);
void silencio();
