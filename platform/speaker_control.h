// What the run harness hears of the speaker. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// Hears every change of the speaker: to hz (0: silent) at game time t.
using ToneListener = void (*)(int64_t t, uint32_t hz);

// nullptr stops listening.
void listen_to_speaker(ToneListener listener);
