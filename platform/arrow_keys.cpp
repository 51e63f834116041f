// The arrows as the keypad: where the game is, told by its trace, and the key map in force.
#include "platform/arrow_keys.h"

#include <cstring>

#include "platform/pc_keys.h"
#include "platform/settings_control.h"
#include "platform/trace_control.h"

namespace {

// Between a level's start and the end of the game; the stage cards between
// levels take any key.
bool in_a_game = false;

void hear_trace(int64_t, const char* ev, const char*)
{
    if (std::strcmp(ev, "level") == 0) {
        in_a_game = true;
    } else if (std::strcmp(ev, "over") == 0 || std::strcmp(ev, "menu") == 0) {
        in_a_game = false;
    }
}

}

bool default_key_map(const PlayerSettings& settings)
{
    const PlayerSettings defaults = default_settings();
    return std::memcmp(settings.keys, defaults.keys, sizeof defaults.keys) == 0 &&
        std::memcmp(settings.extended, defaults.extended, sizeof defaults.extended) == 0;
}

void follow_the_game()
{
    in_a_game = false;
    listen_to_trace(hear_trace);
}

void stop_following_the_game()
{
    stop_listening_to_trace(hear_trace);
    in_a_game = false;
}

int arrows_as_keypad(uint8_t bytes[2], int n)
{
    if (n != 2 || bytes[0] != 0 || !in_a_game || !default_key_map(current_settings())) {
        return n;
    }
    constexpr struct {
        const char* arrow;
        uint8_t digit;
    } KEYPAD[] = {{"left", '4'}, {"right", '6'}, {"down", '2'}, {"up", '5'}};
    for (const auto& k : KEYPAD) {
        const PcKey* arrow = pc_key_from_script_name(k.arrow, std::strlen(k.arrow));
        if (arrow != nullptr && arrow->code == bytes[1]) {
            bytes[0] = k.digit;
            return 1;
        }
    }
    return n;
}
