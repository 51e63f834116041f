// Key scripts: the parser with its line-numbered errors.
#include "platform/harness/key_script.h"

#include <cstring>
#include <vector>

#include "platform/key_names.h"

namespace {

// Stamps beyond this are refused, so sums of stamps never overflow.
constexpr int64_t MAX_STAMP = 1000000000000000;

// Only space and tab count as blanks; a trailing carriage return is removed separately, in
// strip_blanks.
bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Decimal digits only; false when empty, not digits, or above maximum.
bool read_number(const char* s, size_t length, int64_t maximum, int64_t& value)
{
    // Because the bound is checked after each digit, the value stays below maximum * 10 + 10, so
    // even the 10^15 bound cannot overflow int64_t.
    if (length == 0) {
        return false;
    }
    value = 0;
    for (size_t i = 0; i < length; i++) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
        value = value * 10 + (s[i] - '0');
        if (value > maximum) {
            return false;
        }
    }
    return true;
}

// A token fit for an error message: printable, and short.
std::string printable(const char* s, size_t length)
{
    // Keeps at most the first 24 characters and shows each unprintable byte as '?'; a 30-character
    // token becomes its first 24 characters followed by "...".
    std::string r;
    for (size_t i = 0; i < length && i < 24; i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        r += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    if (length > 24) {
        r += "...";
    }
    return r;
}

// Points into the current line's string, so a token is valid only until the next line is read into
// that string.
struct Token {
    const char* p;
    size_t length;
};

// Splits at blanks and tabs; the line is already stripped.
void split_tokens(const std::string& line, std::vector<Token>& tokens)
{
    // The line arrives already stripped and not empty, so tokens[0] always exists, which
    // read_key_script relies on.
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) {
            i++;
        }
        size_t start = i;
        while (i < line.size() && !is_blank(line[i])) {
            i++;
        }
        if (i > start) {
            tokens.push_back({line.data() + start, i - start});
        }
    }
}

// Reads one line without its newline. 0: end of file, 1: a line, -1: too long.
int read_line(FILE* f, std::string& line)
{
    // Gives 0 only when the file ends before the first character, so a last line with no newline
    // still counts as a line. A read error also ends at EOF, which is why the caller checks
    // ferror.
    line.clear();
    int c = getc_unlocked(f);
    if (c == EOF) {
        return 0;
    }
    while (c != EOF && c != '\n') {
        // Room for a final carriage return beyond the longest line.
        if (line.size() > MAX_SCRIPT_LINE) {
            return -1;
        }
        line += static_cast<char>(c);
        c = getc_unlocked(f);
    }
    // The loop lets the line reach MAX_SCRIPT_LINE + 1 characters; that length passes only when
    // the extra character is a carriage return, so a CRLF line of exactly MAX_SCRIPT_LINE
    // characters is accepted.
    if (line.size() > MAX_SCRIPT_LINE && line.back() != '\r') {
        return -1;
    }
    return 1;
}

// Only the exact form a recording writes counts; any other comment is a comment.
void read_end_mark(const std::string& line, KeyScript& script)
{
    // sizeof minus one is the prefix length without its terminating null, which holds only while
    // END_MARK_PREFIX is an array.
    const size_t prefix = sizeof END_MARK_PREFIX - 1;
    int64_t t = 0;
    // When several marks are present the earliest time wins: with marks 500 and 300, end_mark ends
    // as 300.
    if (line.compare(0, prefix, END_MARK_PREFIX) == 0 &&
        read_number(line.data() + prefix, line.size() - prefix, MAX_STAMP, t) &&
        (script.end_mark < 0 || t < script.end_mark)) {
        script.end_mark = t;
    }
}

// The header lines besides the seed: each at most once, before the first key
// line. Returns false when the line is none of them; otherwise error is
// empty or says what is wrong with it.
bool read_header_line(const std::vector<Token>& tokens, bool seen_key_lines, KeyScript& script, std::string& error)
{
    const std::string word(tokens[0].p, tokens[0].length);
    auto number = [&](size_t i, int64_t maximum, int64_t& value) {
        return read_number(tokens[i].p, tokens[i].length, maximum, value);
    };
    bool seen = false;
    std::string wanted;
    int64_t value = 0;
    if (word == "records") {
        seen = script.has_records;
        int64_t lines = 0;
        if (tokens.size() == 3 && number(1, UINT32_MAX, value) && number(2, UINT16_MAX, lines)) {
            script.has_records = true;
            script.maxscore = static_cast<uint32_t>(value);
            script.maxlines = static_cast<uint16_t>(lines);
        } else {
            wanted = "records needs MAXSCORE (0 to 4294967295) and MAXLINES (0 to 65535)";
        }
    } else if (word == "keys") {
        seen = script.has_keys;
        bool ok = tokens.size() == 9;
        for (size_t i = 1; ok && i < 9; i++) {
            ok = number(i, 255, value);
            script.keys[i - 1] = static_cast<uint8_t>(value);
        }
        if (ok) {
            script.has_keys = true;
        } else {
            wanted = "keys needs eight key bytes, each a number from 0 to 255";
        }
    } else if (word == "level") {
        // A level is never stored as 0, so 0 marks "no level line yet".
        seen = script.level != 0;
        if (tokens.size() == 2 && number(1, 255, value) && value > 0) {
            script.level = static_cast<uint8_t>(value);
        } else {
            wanted = "level needs a level number from 1 to 255";
        }
    } else if (word == "sound") {
        seen = script.sound_off;
        if (tokens.size() == 2 && tokens[1].length == 3 && std::memcmp(tokens[1].p, "off", 3) == 0) {
            script.sound_off = true;
        } else {
            wanted = "the only sound line is \"sound off\"";
        }
    } else {
        // An unknown first word is left for the caller to read as a time.
        return false;
    }
    // Checked in this order so the message names the first thing wrong.
    if (seen_key_lines) {
        error = word + " after the first key line";
    } else if (seen) {
        error = "second " + word + " line";
    } else {
        error = wanted;
    }
    return true;
}

void strip_blanks(std::string& line)
{
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    size_t end = line.size();
    while (end > 0 && is_blank(line[end - 1])) {
        end--;
    }
    size_t start = 0;
    while (start < end && is_blank(line[start])) {
        start++;
    }
    line.resize(end);
    line.erase(0, start);
}

}

bool read_key_script(FILE* f, KeyScript& script, std::string& error)
{
    // Every field starts from its default, so the "second line" checks see only this file's lines.
    script = KeyScript{};
    std::string line;
    std::vector<Token> tokens;
    bool seen_key_lines = false;
    int64_t previous = 0;
    // Counts every physical line, comments and blanks included, so error messages cite the line as
    // it stands in the file.
    for (long number = 1;; number++) {
        int r = read_line(f, line);
        if (r == 0) {
            break;
        }
        auto fail = [&](const std::string& reason) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        };
        if (r < 0) {
            return fail("line too long (more than " + std::to_string(MAX_SCRIPT_LINE) + " characters)");
        }
        strip_blanks(line);
        if (line.empty() || line[0] == '#') {
            read_end_mark(line, script);
            continue;
        }
        split_tokens(line, tokens);
        // The seed's checks run in the same order as the header lines': a seed after a key line is
        // reported before a second seed line.
        if (tokens[0].length == 4 && std::memcmp(tokens[0].p, "seed", 4) == 0) {
            if (seen_key_lines) {
                return fail("seed after the first key line");
            }
            if (script.seed >= 0) {
                return fail("second seed line");
            }
            int64_t s = 0;
            if (tokens.size() != 2 || !read_number(tokens[1].p, tokens[1].length, 65535, s)) {
                return fail("the seed must be one number from 0 to 65535");
            }
            script.seed = static_cast<int32_t>(s);
            continue;
        }
        std::string header_error;
        if (read_header_line(tokens, seen_key_lines, script, header_error)) {
            if (!header_error.empty()) {
                return fail(header_error);
            }
            continue;
        }
        const Token& time_token = tokens[0];
        // A leading '+' makes the time relative to the previous key line's stamp: "100 a" followed
        // by "+50 b" gives 150. A bare "+" leaves no digits and is a bad time.
        bool relative = time_token.p[0] == '+';
        int64_t value = 0;
        if (!read_number(time_token.p + (relative ? 1 : 0), time_token.length - (relative ? 1 : 0), MAX_STAMP, value)) {
            return fail("bad time \"" + printable(time_token.p, time_token.length) + "\"");
        }
        int64_t stamp = relative ? previous + value : value;
        // previous and value are each at most 10^15, so their sum fits in int64_t before this
        // check. Equal stamps are allowed; only going backwards is refused.
        if (stamp > MAX_STAMP) {
            return fail("time beyond " + std::to_string(MAX_STAMP));
        }
        if (stamp < previous) {
            return fail("time " + std::to_string(stamp) + " is before the previous line's " + std::to_string(previous));
        }
        if (tokens.size() < 2) {
            return fail("a time with no keys");
        }
        for (size_t i = 1; i < tokens.size(); i++) {
            uint8_t out[2];
            // Each token gives one or two bytes, and all lines' bytes are appended to the one flat
            // array.
            int n = key_bytes_from_token(tokens[i].p, tokens[i].length, out);
            if (n == 0) {
                return fail("unknown key \"" + printable(tokens[i].p, tokens[i].length) + "\"");
            }
            script.bytes.insert(script.bytes.end(), out, out + n);
        }
        // Checked after appending, so the size stored in line_ends below always fits in uint32_t.
        if (script.bytes.size() > UINT32_MAX) {
            return fail("the script holds too many keys");
        }
        script.stamps.push_back(stamp);
        // Stores the running end of each line's bytes: "100 a b" then "200 c", at one byte per
        // key, gives line_ends 2 then 3, so line k's bytes run from the previous line's end up to
        // its own.
        script.line_ends.push_back(static_cast<uint32_t>(script.bytes.size()));
        previous = stamp;
        seen_key_lines = true;
    }
    if (ferror(f)) {
        error = "read error";
        return false;
    }
    return true;
}
