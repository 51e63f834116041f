// The recording: lines of keys sharing a stamp, an extended key by its name when its two bytes are read at once.
#include "platform/harness/recording.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "platform/harness/key_script.h"
#include "platform/key_names.h"
#include "platform/keyboard_control.h"
#include "platform/records_control.h"
#include "platform/settings_control.h"
#include "platform/start_level.h"

namespace {

FILE* file = nullptr;
int64_t line_stamp = -1;
int keys_on_line = 0;
bool zero_pending = false;
int64_t zero_stamp = 0;
int64_t end_mark = -1;
bool header_written = false;

// Long runs of one stamp are split, so no recorded line nears the script's limit.
constexpr int KEYS_PER_LINE = 1000;

// What the run started from that is not the default, so a replay starts
// there too. Written before the first key: by then the settings are applied
// and the level file, whose records the run may start from, is read.
void write_header()
{
    header_written = true;
    uint32_t maxscore = 0;
    uint16_t maxlines = 0;
    if (start_records(maxscore, maxlines)) {
        fprintf(file, "records %lu %u\n", static_cast<unsigned long>(maxscore), unsigned{maxlines});
    }
    const PlayerSettings& settings = start_settings();
    const PlayerSettings defaults = default_settings();
    if (!std::equal(std::begin(settings.keys), std::end(settings.keys), std::begin(defaults.keys))) {
        fputs("keys", file);
        for (uint8_t key : settings.keys) {
            fprintf(file, " %u", unsigned{key});
        }
        fputc('\n', file);
    }
    if (start_level() != 0) {
        fprintf(file, "level %u\n", unsigned{start_level()});
    }
    if (!settings.sound_on) {
        fputs("sound off\n", file);
    }
}

void write_token(int64_t stamp, const char* token)
{
    if (!header_written) {
        write_header();
    }
    if (stamp != line_stamp || keys_on_line >= KEYS_PER_LINE) {
        if (line_stamp >= 0) {
            fputc('\n', file);
        }
        fprintf(file, "%lld", static_cast<long long>(stamp));
        line_stamp = stamp;
        keys_on_line = 0;
    }
    fprintf(file, " %s", token);
    keys_on_line++;
}

}

bool open_recording(const char* path, uint16_t seed)
{
    file = fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    line_stamp = -1;
    keys_on_line = 0;
    zero_pending = false;
    end_mark = -1;
    header_written = false;
    fprintf(file, "seed %u\n", static_cast<unsigned>(seed));
    return true;
}

void record_key(int64_t stamp, uint8_t byte)
{
    if (file == nullptr) {
        return;
    }
    if (zero_pending) {
        zero_pending = false;
        const char* name = script_name_of_extended(byte);
        if (stamp == zero_stamp && name != nullptr) {
            write_token(stamp, name);
            return;
        }
        write_token(zero_stamp, "0x00");
    }
    if (byte == 0) {
        zero_pending = true;
        zero_stamp = stamp;
        return;
    }
    write_token(stamp, script_name_of_byte(byte).c_str());
}

void mark_recording_end(int64_t t)
{
    end_mark = t;
}

bool close_recording()
{
    if (file == nullptr) {
        return true;
    }
    if (zero_pending) {
        zero_pending = false;
        write_token(zero_stamp, "0x00");
    }
    if (line_stamp >= 0) {
        fputc('\n', file);
    }
    if (!header_written) {
        write_header();
    }
    // A run stopped by its time limit may have been waiting for the next
    // byte of its script. Without it a replay would find its script spent
    // and stop at once, not at the limit: its sound and last pictures would
    // end sooner. Kept after a comment; a replay with the same limit stops
    // before reading it, as the run did.
    int64_t stamp = 0;
    uint8_t byte = 0;
    if (peek_unread_key(stamp, byte)) {
        fprintf(file, "# not read: the run stopped first\n%lld %s\n", static_cast<long long>(stamp),
                script_name_of_byte(byte).c_str());
    }
    // Nothing in the keys says the window was closed: without this a replay
    // would play on past it.
    if (end_mark >= 0) {
        fprintf(file, "%s%lld\n", END_MARK_PREFIX, static_cast<long long>(end_mark));
    }
    bool ok = !ferror(file);
    ok = fclose(file) == 0 && ok;
    file = nullptr;
    return ok;
}
