// The player's settings: a small text file a person can read and edit, read at start and written on each change.
#include "platform/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::string file_path;
bool file_was_missing = false;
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

bool parse_settings(const std::string& text, PlayerSettings& s, std::string& complaints)
{
    bool clean = true;
    size_t start = 0;
    for (int number = 1; start < text.size(); number++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        auto refuse_line = [&](const std::string& why) {
            complaints += "line " + std::to_string(number) + ": " + why + "\n";
            clean = false;
        };
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            refuse_line("no \"name = value\"");
            continue;
        }
        const std::string name = trim(line.substr(0, equals));
        const std::string value = trim(line.substr(equals + 1));
        if (name == "sound") {
            if (value == "on" || value == "off") {
                s.sound_on = value == "on";
            } else {
                refuse_line("sound is on or off");
            }
            continue;
        }
        int which = -1;
        for (int i = 0; i < 8; i++) {
            if (name == KEY_NAMES[i]) {
                which = i;
            }
        }
        if (which < 0) {
            refuse_line("unknown setting \"" + name + "\"");
            continue;
        }
        if (!parse_key(value, s.keys[which], s.extended[which])) {
            refuse_line("\"" + value + "\" is no key");
        }
    }
    return clean;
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
    auto cannot_read = [](int error) {
        std::fprintf(stderr, "zaldor: cannot read %s: %s; the default settings stand\n", file_path.c_str(),
                     std::strerror(error));
        return false;
    };
    FILE* f = std::fopen(file_path.c_str(), "rb");
    if (f == nullptr) {
        return errno == ENOENT ? false : cannot_read(errno);
    }
    std::string text;
    char buffer[4096];
    size_t n;
    // A settings file is a few lines; anything far larger is not one.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < 65536) {
        text.append(buffer, n);
    }
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    if (failed) {
        return cannot_read(error);
    }
    PlayerSettings read = default_settings();
    std::string complaints;
    if (!parse_settings(text, read, complaints)) {
        size_t from = 0;
        for (size_t to = complaints.find('\n'); to != std::string::npos; to = complaints.find('\n', from)) {
            std::fprintf(stderr, "zaldor: %s %s; ignored\n", file_path.c_str(),
                         complaints.substr(from, to - from).c_str());
            from = to + 1;
        }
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
        std::fprintf(stderr, "zaldor: cannot write %s: %s\n", file_path.c_str(), std::strerror(errno));
    }
}
