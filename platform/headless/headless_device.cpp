// The headless devices: nothing to show, no sound, no keys, no sleeping; game time is all there is.
#include "platform/device.h"
#include "platform/run_end.h"

namespace {

bool open_nothing()
{
    return true;
}

// A check of the data files is over once the game has loaded them and asks for its screen.
bool end_check()
{
    throw RunEnd{0};
}

void nothing() { }

void no_sleep(int64_t) { }

// Never asked: a run with no keyboard is scripted, and a spent script ends it first.
int64_t no_key()
{
    throw RunEnd{0};
}

int no_keys(uint8_t*, int)
{
    return 0;
}

void no_tone(int64_t, uint32_t) { }

}

const Device HEADLESS_DEVICE = {open_nothing, nothing, no_sleep, no_key, no_keys, nothing, no_tone, false, nullptr};
const Device CHECK_DEVICE = {end_check, nothing, no_sleep, no_key, no_keys, nothing, no_tone, false, nullptr};
const Device* device = &HEADLESS_DEVICE;
