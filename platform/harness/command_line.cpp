// The command line: each option, its value, and the one-line error of a bad one.
#include "platform/harness/command_line.h"

#include <cstring>

#include "platform/harness/shots.h"

// Each option listed here is matched by the same spelling in parse_command_line, which also
// accepts the --name=value form for every option that takes a value.
const char USAGE[] = "usage: zaldor [options]\n"
                     "  --headless       no window and no audio device; run on game time, as fast as possible\n"
                     "  --keys FILE|-    the key script to feed (- reads standard input); replays in the window\n"
                     "  --seed N         seed the random generator with N (0 to 65535)\n"
                     "  --until MS       stop the run when game time reaches MS\n"
                     "  --trace FILE     write the event trace (JSON Lines)\n"
                     "  --shot MS:FILE   write the picture shown at game time MS as PNG (repeatable);\n"
                     "                   end:FILE writes the picture shown when the run stops\n"
                     "  --wav FILE       write the speaker output as WAV\n"
                     "  --record FILE    write every key byte read, with its stamp, as a key script\n"
                     "  --check          load the data files and report, then end; opens no window\n"
                     "  --data DIR       look for evgraph.dat and levels.dat in DIR first\n"
                     "  --level N        start the first game at level N, without the menu (for designers)\n"
                     "  --defaults       play with the default keys and sound, ignoring the saved settings\n"
                     "  --help           this text\n";

namespace {

// Times beyond this are refused: no sum of game times can then overflow.
constexpr int64_t MAX_TIME = 1000000000000000;

// Digits only: an empty string, a sign, a blank or any other character gives false. The bound is
// checked after each digit, so value never grows past max * 10 + 9 and cannot overflow. For
// example, "70000" against 65535 fails at its fifth digit, while "007" reads as 7.
bool read_whole_number(const char* s, int64_t max, int64_t& value)
{
    if (*s == '\0') {
        return false;
    }
    value = 0;
    for (; *s != '\0'; s++) {
        if (*s < '0' || *s > '9') {
            return false;
        }
        value = value * 10 + (*s - '0');
        if (value > max) {
            return false;
        }
    }
    return true;
}

}

// Walks argv once from index 1 and stops at the first error, so nothing after a bad argument is
// read. The "given twice" checks compare against the starting values of Options (nullptr, -1, 0),
// so o must hold those values when parsing begins.
std::string parse_command_line(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; i++) {
        std::string name = argv[i];
        const char* value = nullptr;
        bool inline_value = false;
        const size_t equals = name.find('=');
        // Only a "--" argument is split, at its first '=': "--seed=5" gives name "--seed" and
        // value "5", while "--data=" gives an empty value, which the checks below refuse.
        if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = argv[i] + equals + 1;
            name.resize(equals);
            inline_value = true;
        }
        // Either returns the inline value or consumes the next argument, advancing i so that
        // argument is not parsed as an option; the next argument is taken even when it starts with
        // '-', so "--keys -" reads "-". Gives nullptr when argv has run out.
        auto take_value = [&]() -> const char* {
            if (inline_value) {
                return value;
            }
            if (i + 1 >= argc) {
                return nullptr;
            }
            return argv[++i];
        };
        // A flag given twice is accepted silently; only an attached value such as "--headless=1"
        // is an error.
        auto flag = [&](bool& set) -> std::string {
            if (inline_value) {
                return name + " takes no value";
            }
            set = true;
            return "";
        };
        std::string error;
        if (name == "--help") {
            error = flag(o.help);
            // --help ends parsing at once with no error, so later arguments, even bad ones, are
            // never examined.
            if (error.empty()) {
                return "";
            }
        } else if (name == "--headless") {
            error = flag(o.headless);
        } else if (name == "--check") {
            error = flag(o.check);
        } else if (name == "--defaults") {
            error = flag(o.defaults);
        } else if (name == "--data") {
            const char* v = take_value();
            if (v == nullptr || *v == '\0') {
                error = "--data needs a folder";
            } else if (o.data != nullptr) {
                error = "--data given twice";
            } else {
                o.data = v;
            }
        } else if (name == "--level") {
            const char* v = take_value();
            int64_t n = 0;
            // Level 0 is refused here, which is what lets o.level > 0 below serve as the "given"
            // test.
            if (v == nullptr || !read_whole_number(v, 255, n) || n == 0) {
                error = "--level needs a level number from 1 to the closing level";
                o.usage_after_error = false;
            } else if (o.level > 0) {
                error = "--level given twice";
            } else {
                o.level = static_cast<int32_t>(n);
            }
        } else if (name == "--keys" || name == "--trace" || name == "--wav" || name == "--record") {
            const char* v = take_value();
            const char** target = name == "--keys" ? &o.keys
                : name == "--trace"                ? &o.trace
                : name == "--wav"                  ? &o.wav
                                                   : &o.record;
            if (v == nullptr || *v == '\0') {
                error = name + " needs a file name";
            } else if (*target != nullptr) {
                error = name + " given twice";
            } else {
                *target = v;
            }
        } else if (name == "--seed") {
            const char* v = take_value();
            int64_t n = 0;
            if (v == nullptr || !read_whole_number(v, 65535, n)) {
                error = "--seed needs a number from 0 to 65535";
            } else if (o.seed >= 0) {
                error = "--seed given twice";
            } else {
                o.seed = static_cast<int32_t>(n);
            }
        } else if (name == "--until") {
            const char* v = take_value();
            int64_t n = 0;
            if (v == nullptr || !read_whole_number(v, MAX_TIME, n)) {
                error = "--until needs a time in ms (a whole number from 0)";
            } else if (o.until >= 0) {
                error = "--until given twice";
            } else {
                o.until = n;
            }
        } else if (name == "--shot") {
            const char* v = take_value();
            // The split is at the first colon, so the file name may hold more colons:
            // "500:a:b.png" gives time 500 and file "a:b.png". An empty time such as ":x.png"
            // fails in read_whole_number. Repeated --shot options are all kept, with no check for
            // duplicates.
            const char* colon = v != nullptr ? std::strchr(v, ':') : nullptr;
            int64_t n = 0;
            if (colon == nullptr || colon[1] == '\0') {
                error = "--shot needs MS:FILE or end:FILE";
            } else {
                const std::string when(v, colon);
                if (when == "end") {
                    o.shots.emplace_back(SHOT_AT_END, colon + 1);
                } else if (read_whole_number(when.c_str(), MAX_TIME, n)) {
                    o.shots.emplace_back(n, colon + 1);
                } else {
                    error = "--shot needs MS:FILE or end:FILE, with MS a whole number from 0";
                }
            }
        } else if (name.compare(0, 1, "-") == 0) {
            error = "unknown option " + name;
        } else {
            error = "unexpected argument " + name;
        }
        if (!error.empty()) {
            return error;
        }
    }
    return "";
}
