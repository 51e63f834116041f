// The speaker: every change goes to the device and to a listener, both on game time.
#include "platform/speaker.h"

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/speaker_control.h"

namespace {

ToneListener listener = nullptr;

void change(uint32_t hz)
{
    if (listener != nullptr) {
        listener(game_time(), hz);
    }
    device->tone(game_time(), hz);
}

}

void listen_to_speaker(ToneListener l)
{
    listener = l;
}

void speaker_tone(uint16_t hz)
{
    change(hz);
}

void speaker_off()
{
    change(0);
}
