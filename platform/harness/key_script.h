// Key scripts: reading them into stamped key bytes, and the names of key bytes for recordings.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A parsed script. Lines with the same stamp stay apart; byte i belongs to the
// first line whose end is past i.
struct KeyScript {
    int32_t seed = -1; // -1: the script has no seed line
    std::vector<uint8_t> bytes;
    std::vector<int64_t> stamps;     // one per key line
    std::vector<uint32_t> line_ends; // end of each key line in bytes
    int64_t end_mark = -1;           // a "# end T" line: the run ended at game time T; -1: none

    // The header lines: what the run starts from in place of the defaults.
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

// One key token: a name, a single character or 0xNN. Returns the number of
// bytes (1 or 2, an extended key gives 0 and its scan code), 0 when unknown.
int key_bytes_from_token(const char* token, size_t length, uint8_t out[2]);

// The token for one byte in a script ("space", "K", "0x07"...).
std::string script_name_of_byte(uint8_t b);

// The name of an extended key by its scan code, or nullptr.
const char* script_name_of_extended(uint8_t scan);
