// The player's settings: a small text file a person can read and edit, read at start and written on each change.
#include "platform/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/key_names.h"
#include "platform/settings_control.h"
#include "platform/trim.h"

namespace {

// The names of the keys in the file, in the key map's order.
constexpr const char* KEY_NAMES[8] = {"rotate-left", "rotate-right", "right", "left",
                                      "down",        "sound-key",    "quit",  "mirror"};

// No setting's line is longer; what is longer is kept only this far.
constexpr size_t MAX_LINE = 200;

std::string file_path;
bool file_was_missing = false;
int failed_saves = 0;
std::string last_failure;
PlayerSettings now = default_settings();
PlayerSettings at_start = default_settings();
bool scripted = false;

// A key as the file names it: one token, or "0x00 0xNN" for an extended key
// without a name. False when it is no key.
bool parse_key(const std::string& value, uint8_t& key, bool& extended)
{
    uint8_t bytes[2];
    const size_t space = value.find(' ');
    if (space == std::string::npos) {
        const int n = key_bytes_from_token(value.data(), value.size(), bytes);
        if (n == 1 && bytes[0] != 0) {
            key = bytes[0];
            extended = false;
            return true;
        }
        if (n == 2) {
            key = bytes[1];
            extended = true;
            return true;
        }
        return false;
    }
    const std::string first = value.substr(0, space);
    const std::string second = trim(value.substr(space + 1));
    uint8_t scan[2];
    if (key_bytes_from_token(first.data(), first.size(), bytes) == 1 && bytes[0] == 0 &&
        key_bytes_from_token(second.data(), second.size(), scan) == 1) {
        key = scan[0];
        extended = true;
        return true;
    }
    return false;
}

bool make_folders_for(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// Written whole to a new file that then takes the old one's name, so a
// crash or a full disk never leaves half a file.
bool save(const PlayerSettings& s)
{
    const std::string temporary = file_path + ".new";
    if (!make_folders_for(file_path)) {
        return false;
    }
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const std::string text = settings_text(s);
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), file_path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}

PlayerSettings default_settings()
{
    PlayerSettings s{{}, {}, true};
    std::memcpy(s.keys, DEFAULT_KEY_MAP, sizeof s.keys);
    return s;
}

std::string settings_text(const PlayerSettings& s)
{
    std::string text = "# ZALDOR's settings, written when you change them in the game.\n"
                       "# Keys are named as in key scripts: a character, space, enter, esc, tab,\n"
                       "# backspace, up, down, left, right, home, end, pgup, pgdn, ins, del,\n"
                       "# f1 to f12, or 0xNN. A line the game cannot read is ignored.\n";
    for (int i = 0; i < 8; i++) {
        text += std::string(KEY_NAMES[i]) + " = " + key_name(s.keys[i], s.extended[i]) + "\n";
    }
    text += std::string("sound = ") + (s.sound_on ? "on" : "off") + "\n";
    return text;
}

namespace {

// A line of the file as a message shows it: printable ASCII as it is, any
// other byte (a control character, an escape sequence, a NUL, a byte of
// UTF-8) as \xNN, and no more than the first 40 bytes, with the length of
// what was left out.
std::string quoted(const std::string& text, size_t length)
{
    constexpr size_t SHOWN = 40;
    std::string q = "\"";
    for (size_t i = 0; i < text.size() && i < SHOWN; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            q += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            q += hex;
        }
    }
    q += '"';
    if (length > SHOWN) {
        q += "... (" + std::to_string(length) + " characters)";
    }
    return q;
}

std::string quoted(const std::string& text)
{
    return quoted(text, text.size());
}

// One line of the file into the settings; "" when it is good (or blank, or
// a comment), otherwise why it is not. length: the whole line's, of which
// line holds the start (a line longer than any setting is cut when read).
std::string parse_line(const std::string& raw, size_t length, PlayerSettings& s)
{
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') {
        return "";
    }
    if (length > MAX_LINE) {
        return quoted(line, length) + " is too long for a setting";
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return quoted(line) + " is no \"name = value\"";
    }
    const std::string name = trim(line.substr(0, equals));
    const std::string value = trim(line.substr(equals + 1));
    if (name == "sound") {
        if (value == "on" || value == "off") {
            s.sound_on = value == "on";
            return "";
        }
        return "sound is on or off, not " + quoted(value);
    }
    int which = -1;
    for (int i = 0; i < 8; i++) {
        if (name == KEY_NAMES[i]) {
            which = i;
        }
    }
    if (which < 0) {
        return "unknown setting " + quoted(name);
    }
    if (!parse_key(value, s.keys[which], s.extended[which])) {
        return quoted(value) + " is no key";
    }
    return "";
}

// The settings read line by line: every line of the file counts, however
// long, and only so much of each is kept.
class SettingsReader {
public:
    explicit SettingsReader(PlayerSettings& s) : settings_(s) { }

    void take(const char* bytes, size_t n)
    {
        for (size_t i = 0; i < n; i++) {
            if (bytes[i] == '\n') {
                end_line();
            } else {
                if (line_.size() <= MAX_LINE) {
                    line_ += bytes[i];
                }
                length_++;
            }
        }
    }
    // The last line, without its line end; then the key map checked whole.
    void finish()
    {
        if (length_ > 0) {
            end_line();
        }
        refuse_keys_bound_twice();
    }

    // One message for each bad line ("line N: why; ignored") and for a key
    // bound twice ("key map: why"), each ending in a line end.
    std::string complaints;
    bool clean = true;

private:
    void end_line()
    {
        number_++;
        const std::string why = parse_line(line_, length_, settings_);
        if (!why.empty()) {
            complaints += "line " + std::to_string(number_) + ": " + why + "; ignored\n";
            clean = false;
        }
        line_.clear();
        length_ = 0;
    }

    // The game heeds a key bound to two actions for one of them, or for both
    // at once, and tells an extended key from a character by its code alone:
    // no player means that, so the map is refused whole.
    void refuse_keys_bound_twice()
    {
        for (int i = 0; i < 8; i++) {
            for (int j = i + 1; j < 8; j++) {
                if (settings_.keys[i] != settings_.keys[j]) {
                    continue;
                }
                const std::string first = quoted(key_name(settings_.keys[i], settings_.extended[i]));
                const std::string second = quoted(key_name(settings_.keys[j], settings_.extended[j]));
                complaints += "key map: " +
                    (first == second ? first + " is" : first + " and " + second + ", one key to the game, are") +
                    " bound to both " + KEY_NAMES[i] + " and " + KEY_NAMES[j] + "; the default keys stand\n";
                clean = false;
                const PlayerSettings defaults = default_settings();
                std::copy(std::begin(defaults.keys), std::end(defaults.keys), std::begin(settings_.keys));
                std::copy(std::begin(defaults.extended), std::end(defaults.extended), std::begin(settings_.extended));
                return;
            }
        }
    }

    PlayerSettings& settings_;
    std::string line_;
    size_t length_ = 0;
    int number_ = 0;
};

}

bool parse_settings(const std::string& text, PlayerSettings& s, std::string& complaints)
{
    SettingsReader reader(s);
    reader.take(text.data(), text.size());
    reader.finish();
    complaints += reader.complaints;
    return reader.clean;
}

std::string user_settings_path()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/zaldor/settings";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.config/zaldor/settings";
    }
    return "";
}

void keep_settings_in(const std::string& path)
{
    file_path = path;
    failed_saves = 0;
    last_failure.clear();
    file_was_missing = !path.empty() && access(path.c_str(), F_OK) != 0;
    now = default_settings();
    at_start = now;
    scripted = false;
}

void start_settings_from_script(const PlayerSettings& s)
{
    at_start = s;
    scripted = true;
}

const PlayerSettings& start_settings()
{
    return at_start;
}

bool settings_file_is_new()
{
    return file_was_missing;
}

const PlayerSettings& current_settings()
{
    return now;
}

bool saved_settings(PlayerSettings& s)
{
    if (file_path.empty()) {
        if (scripted) {
            now = at_start;
            s = at_start;
        }
        return scripted;
    }
    // No file is the first start; a file that is there but cannot be read
    // is the player's to mend, so it is named, and the defaults stand.
    auto cannot_read = [](const char* why) {
        std::fprintf(stderr, "zaldor: cannot read %s: %s; the default settings stand\n", file_path.c_str(), why);
        return false;
    };
    struct stat about;
    if (stat(file_path.c_str(), &about) != 0) {
        return errno == ENOENT ? false : cannot_read(std::strerror(errno));
    }
    // A pipe or a device would never end, or never begin.
    if (S_ISDIR(about.st_mode)) {
        return cannot_read(std::strerror(EISDIR));
    }
    if (!S_ISREG(about.st_mode)) {
        return cannot_read("not a file");
    }
    FILE* f = std::fopen(file_path.c_str(), "rb");
    if (f == nullptr) {
        return cannot_read(std::strerror(errno));
    }
    PlayerSettings read = default_settings();
    SettingsReader reader(read);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        reader.take(buffer, n);
    }
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    if (failed) {
        return cannot_read(std::strerror(error));
    }
    reader.finish();
    // A file of nothing but bad lines would bury the terminal: the first
    // few are named, the rest counted.
    constexpr int NAMED = 10;
    int count = 0;
    size_t from = 0;
    for (size_t to = reader.complaints.find('\n'); to != std::string::npos; to = reader.complaints.find('\n', from)) {
        if (++count <= NAMED) {
            std::fprintf(stderr, "zaldor: %s %s\n", file_path.c_str(),
                         reader.complaints.substr(from, to - from).c_str());
        }
        from = to + 1;
    }
    if (count > NAMED) {
        std::fprintf(stderr, "zaldor: %s: %d more lines the game cannot read; ignored\n", file_path.c_str(),
                     count - NAMED);
    }
    now = read;
    at_start = read;
    s = read;
    return true;
}

void settings_changed(const PlayerSettings& s)
{
    now = s;
    if (!file_path.empty() && !save(s)) {
        const int error = errno;
        std::fprintf(stderr, "zaldor: cannot write %s: %s\n", file_path.c_str(), std::strerror(error));
        failed_saves++;
        last_failure = std::strerror(error);
    }
}

void remember_first_start()
{
    // The settings as they stand (the defaults, at a first start) are the
    // file's first text; if it cannot be written the next start is a
    // first one again, which costs only the hint, and nothing is said.
    if (file_was_missing && access(file_path.c_str(), F_OK) != 0) {
        save(now);
    }
}

int failed_settings_saves()
{
    return failed_saves;
}

const char* last_settings_save_failure()
{
    return last_failure.c_str();
}
