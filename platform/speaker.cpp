// The speaker: every change goes to the WAV file and to the device, both on game time.
#include "platform/speaker.h"

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/harness/wav_file.h"

namespace {

void change(uint32_t hz)
{
    wav_tone(game_time(), hz);
    device->tone(game_time(), hz);
}

}

void speaker_tone(uint16_t hz)
{
    change(hz);
}

void speaker_off()
{
    change(0);
}
