// The game state shared by every routine, with the original widths.
#pragma once
#include <cstdint>

extern uint8_t level;
extern uint8_t lastlevel;
// The stage counter; the C library owns the name round().
extern uint8_t round_counter;
extern uint32_t score;
extern uint16_t lines;
extern uint16_t linestogo;
extern uint8_t bonus;
extern uint32_t maxscore;
extern uint16_t maxlines;
extern int32_t speed;
extern uint8_t height;
extern uint8_t zaldor;
extern uint8_t newpiece;
extern uint8_t sonido;
extern uint8_t typefaulties;
extern uint8_t faulties;
extern uint8_t freqfaulties;
extern uint8_t lift;
extern uint8_t freqlift;
extern uint8_t freq;
extern uint8_t e;

// The key map, in this order in memory; defaults "59642sq8".
extern uint8_t keygiroi;
extern uint8_t keygirod;
extern uint8_t keydcha;
extern uint8_t keyizq;
extern uint8_t keybaj;
extern uint8_t keysound;
extern uint8_t keyquit;
extern uint8_t keymirror;

// First byte read for each key at its last definition: 0 for an extended
// key; 255 before any definition.
extern uint8_t kkeygiroi;
extern uint8_t kkeygirod;
extern uint8_t kkeydcha;
extern uint8_t kkeyizq;
extern uint8_t kkeybaj;
extern uint8_t kkeysound;
extern uint8_t kkeyquit;
extern uint8_t kkeymirror;

// Puts every variable back to its value at program start (tests run
// several programs in one process).
void reset_game_state();

// The key map and the sound flag from the settings a player kept from an
// earlier run, when this run keeps settings.
void apply_saved_settings();
// The records this run starts from in place of zeros (kept for the level
// file just read, or given by a replayed script), once the levels are read.
void apply_kept_records();
// Hands the key map and the sound flag to the platform after the player
// changed them.
void report_settings();
