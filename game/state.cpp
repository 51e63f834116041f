// The game state shared by every routine, with the original widths.
#include "game/state.h"

#include "platform/records.h"
#include "platform/settings.h"

uint8_t level;
uint8_t lastlevel;
uint8_t round_counter;
uint32_t score;
uint16_t lines;
uint16_t linestogo;
uint8_t bonus;
uint32_t maxscore;
uint16_t maxlines;
int32_t speed;
uint8_t height;
uint8_t zaldor;
uint8_t newpiece;
uint8_t sonido;
uint8_t typefaulties;
uint8_t faulties;
uint8_t freqfaulties;
uint8_t lift;
uint8_t freqlift;
uint8_t freq;
uint8_t e;

uint8_t keygiroi;
uint8_t keygirod;
uint8_t keydcha;
uint8_t keyizq;
uint8_t keybaj;
uint8_t keysound;
uint8_t keyquit;
uint8_t keymirror;

uint8_t kkeygiroi;
uint8_t kkeygirod;
uint8_t kkeydcha;
uint8_t kkeyizq;
uint8_t kkeybaj;
uint8_t kkeysound;
uint8_t kkeyquit;
uint8_t kkeymirror;

namespace {

// KEY_MAP holds the addresses of the eight keys in the header's order, and KEY_FLAGS holds their
// first-byte flags in the same order, so entry i of one pairs with entry i of the other; the loops
// below rely on that pairing.
uint8_t* const KEY_MAP[8] = {&keygiroi, &keygirod, &keydcha, &keyizq, &keybaj, &keysound, &keyquit, &keymirror};
uint8_t* const KEY_FLAGS[8] = {&kkeygiroi, &kkeygirod, &kkeydcha, &kkeyizq,
                               &kkeybaj,   &kkeysound, &kkeyquit, &kkeymirror};

}

// Sets every variable to zero, except the key map, which is loaded from DEFAULT_KEY_MAP. The
// caller then overwrites the values it needs, such as e and sonido.
void reset_game_state()
{
    level = lastlevel = round_counter = 0;
    score = 0;
    lines = linestogo = 0;
    bonus = 0;
    maxscore = 0;
    maxlines = 0;
    speed = 0;
    height = zaldor = newpiece = sonido = 0;
    typefaulties = faulties = freqfaulties = 0;
    lift = freqlift = freq = 0;
    e = 0;
    for (int i = 0; i < 8; i++) {
        *KEY_MAP[i] = DEFAULT_KEY_MAP[i];
    }
    // 255 means the key was never defined, which keeps it apart from 0, which means an extended
    // key.
    kkeygiroi = kkeygirod = kkeydcha = kkeyizq = 255;
    kkeybaj = kkeysound = kkeyquit = kkeymirror = 255;
}

// When saved_settings finds nothing, the key map and sound flag keep what they held, which is the
// defaults after reset_game_state.
void apply_saved_settings()
{
    PlayerSettings saved;
    if (!saved_settings(saved)) {
        return;
    }
    for (int i = 0; i < 8; i++) {
        *KEY_MAP[i] = saved.keys[i];
        // As the key definition screen leaves it: the first byte read, 0 for an extended key.
        *KEY_FLAGS[i] = saved.extended[i] ? 0 : saved.keys[i];
    }
    // The sound flag is 1 for on and 255 for off, never 0; report_settings reads only 1 as on.
    sonido = saved.sound_on ? 1 : 255;
}

// With no kept records, maxscore and maxlines keep their current values, which the caller has set
// to zero.
void apply_kept_records()
{
    uint32_t kept_score = 0;
    uint16_t kept_lines = 0;
    if (kept_records(kept_score, kept_lines)) {
        maxscore = kept_score;
        maxlines = kept_lines;
    }
}

void report_settings()
{
    PlayerSettings now;
    for (int i = 0; i < 8; i++) {
        now.keys[i] = *KEY_MAP[i];
        // This reverses apply_saved_settings: only a flag of 0 reads as extended, so a
        // never-defined key (255) is reported as not extended.
        now.extended[i] = *KEY_FLAGS[i] == 0;
    }
    now.sound_on = sonido == 1;
    settings_changed(now);
}
