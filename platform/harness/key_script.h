// Key scripts: reading them into stamped key bytes, with the seed and the end a recording noted.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/keyboard_control.h"

// A parsed script: its key lines as the key queue takes them, and what its
// comments, seed line and header lines say of the run.
struct KeyScript : StampedKeys {
    int32_t seed = -1;     // -1: the script has no seed line
    int64_t end_mark = -1; // a "# end T" line: the run ended at game time T; -1: none

    bool has_records = false; // a "records" line: maxscore and maxlines below
    uint32_t maxscore = 0;
    uint16_t maxlines = 0;
    bool has_keys = false; // a "keys" line: the key map below
    uint8_t keys[8] = {};  // rotate left, rotate right, right, left, down, sound, quit, mirror
    uint8_t level = 0;     // a "level" line: the first game's level; 0: none
    bool sound_off = false;
};

// The comment a recording ends with when the window ended the run, so its
// replay ends there too; every other reader takes it for a comment.
constexpr char END_MARK_PREFIX[] = "# end ";

// The longest line a script may have, in characters (the newline apart).
constexpr size_t MAX_SCRIPT_LINE = 65536;

// Reads a whole script. False on a bad line: error then holds a one-line
// message with the line number (no newline).
bool read_key_script(FILE* f, KeyScript& script, std::string& error);
