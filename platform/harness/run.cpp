// A run of the program: the command line, the outputs opened up front, the game on its device, the files finished.
#include "platform/harness/run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/clock_control.h"
#include "platform/device.h"
#include "platform/graphics_control.h"
#include "platform/harness/command_line.h"
#include "platform/harness/key_script.h"
#include "platform/harness/output_files.h"
#include "platform/harness/recording.h"
#include "platform/harness/shots.h"
#include "platform/harness/trace_file.h"
#include "platform/harness/wav_file.h"
#include "platform/keyboard_control.h"
#include "platform/random_control.h"
#include "platform/records_control.h"
#include "platform/run_end.h"
#include "platform/settings_control.h"
#include "platform/speaker_control.h"
#include "platform/start_level_control.h"
#include "platform/textfile.h"
#include "platform/textfile_control.h"
#include "platform/trace_control.h"

namespace {

void complain(const std::string& text)
{
    fprintf(stderr, "zaldor: %s\n", text.c_str());
}

std::string cannot_write(const char* path, int error)
{
    return std::string("cannot write ") + path + ": " + std::strerror(error);
}

// Where the data files are looked for, in order: --data, $ZALDOR_DATA, the
// current folder (so a designer's own levels.dat wins), the installed ones.
std::vector<std::string> data_folder_list(const char* data_option)
{
    std::vector<std::string> folders;
    if (data_option != nullptr) {
        folders.push_back(data_option);
    }
    const char* from_environment = std::getenv("ZALDOR_DATA");
    if (from_environment != nullptr && from_environment[0] != '\0') {
        folders.push_back(from_environment);
    }
    folders.push_back("");
    const std::string installed = installed_data_folder();
    if (!installed.empty()) {
        folders.push_back(installed);
    }
    return folders;
}

// Reads the key script of --keys; the exit status when it cannot be, else 0.
int read_script(const char* name, KeyScript& script)
{
    const bool from_stdin = std::strcmp(name, "-") == 0;
    FILE* f = from_stdin ? stdin : fopen(name, "rb");
    if (f == nullptr) {
        complain(std::string("cannot read the key script ") + name + ": " + std::strerror(errno));
        return 66;
    }
    std::string error;
    const bool ok = read_key_script(f, script, error);
    if (!from_stdin) {
        fclose(f);
    }
    if (!ok) {
        complain(std::string(from_stdin ? "standard input" : name) + ": " + error);
        return 64;
    }
    return 0;
}

// Opens every output before the run, so a bad name costs nothing. False after
// printing which file failed.
bool open_outputs(const Options& o, uint16_t seed)
{
    if (o.trace != nullptr && !open_trace_file(o.trace)) {
        complain(cannot_write(o.trace, errno));
        return false;
    }
    if (o.wav != nullptr && !open_wav(o.wav)) {
        complain(cannot_write(o.wav, errno));
        return false;
    }
    if (o.record != nullptr && !open_recording(o.record, seed)) {
        complain(cannot_write(o.record, errno));
        return false;
    }
    for (const auto& [ms, path] : o.shots) {
        if (!add_shot(ms, path.c_str())) {
            complain(cannot_write(path.c_str(), errno));
            return false;
        }
    }
    return true;
}

// The outputs follow the run through what the services tell of it: the
// moments the clock leaves behind, the speaker's changes, the keys the game
// reads, the trace's events.
void listen_to_the_run(const Options& o)
{
    listen_to_clock(take_shots_before);
    listen_to_speaker(wav_tone);
    listen_to_keys(record_key);
    if (o.trace != nullptr) {
        listen_to_trace(write_trace_event);
    }
}

void stop_listening_to_the_run()
{
    listen_to_clock(nullptr);
    listen_to_speaker(nullptr);
    listen_to_keys(nullptr);
    stop_listening_to_trace(write_trace_event);
}

// The signals that end a run as closing the window does, its outputs
// finished: the terminal closed, Ctrl+C, Ctrl+\, a request to end. A second
// one of a kind finds the system's own handling back and ends the program at once.
class EndSignals {
public:
    EndSignals()
    {
        forget_end_signal();
        struct sigaction action { };
        action.sa_handler = note_end_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        for (size_t i = 0; i < SIGNALS.size(); i++) {
            sigaction(SIGNALS[i], &action, &previous_[i]);
        }
    }
    ~EndSignals()
    {
        for (size_t i = 0; i < SIGNALS.size(); i++) {
            sigaction(SIGNALS[i], &previous_[i], nullptr);
        }
        forget_end_signal();
    }
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    static constexpr std::array<int, 4> SIGNALS = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
    std::array<struct sigaction, 4> previous_;
};

// Finishes every output; false when one could not be written. One that
// could not be written whole (a full disk) is removed: cut short, it would
// pass for the run's.
bool finish_outputs(const Options& o, int64_t end_time)
{
    bool ok = finish_shots();
    const struct {
        bool (*close)(int64_t end_time);
        const char* path;
    } files[] = {
        {close_wav, o.wav},
        {[](int64_t) { return close_trace_file(); }, o.trace},
        {[](int64_t) { return close_recording(); }, o.record},
    };
    for (const auto& file : files) {
        if (!file.close(end_time)) {
            complain(cannot_write(file.path, errno));
            remove_unfinished_output(file.path);
            ok = false;
        }
    }
    return ok;
}

}

int run_program(int argc, char** argv, int (*game_main)())
{
    Options o;
    std::string error = parse_command_line(argc, argv, o);
    if (!error.empty()) {
        complain(error);
        if (o.usage_after_error) {
            fputs(USAGE, stderr);
        }
        return 64;
    }
    if (o.help) {
        fputs(USAGE, stdout);
        fflush(stdout);
        return 0;
    }

    if (o.data != nullptr && !std::filesystem::is_directory(o.data)) {
        std::error_code ignored;
        const bool there = std::filesystem::exists(o.data, ignored);
        complain(std::string("--data ") + o.data + (there ? ": not a folder" : ": no such folder"));
        return 66;
    }

    KeyScript script;
    if (o.keys != nullptr) {
        if (int status = read_script(o.keys, script); status != 0) {
            return status;
        }
    }

    // The device is chosen here, once: nothing after this asks which it is.
    const bool headless = o.headless || o.check;
    device = o.check ? &CHECK_DEVICE : headless ? &HEADLESS_DEVICE : &SCREEN_DEVICE;
    // Without a window nobody is at the keyboard, so a run is scripted
    // whenever it is headless or replays a script.
    const bool scripted = headless || o.keys != nullptr;
    const int64_t last_stamp = script.stamps.empty() ? 0 : script.stamps.back();
    const uint16_t seed = static_cast<uint16_t>(o.seed >= 0            ? o.seed
                                                    : script.seed >= 0 ? script.seed
                                                                       : time(nullptr) & 0xFFFF);

    // What the script's header lines start the run from; the script itself
    // is handed to the key queue below.
    const uint8_t script_level = script.level;
    const bool script_records = script.has_records;
    const uint32_t script_maxscore = script.maxscore;
    const uint16_t script_maxlines = script.maxlines;
    std::optional<PlayerSettings> script_settings;
    if (script.has_keys || script.sound_off) {
        script_settings = default_settings();
        if (script.has_keys) {
            std::copy(std::begin(script.keys), std::end(script.keys), script_settings->keys);
        }
        script_settings->sound_on = !script.sound_off;
    }

    reset_clock(scripted, last_stamp, o.until >= 0 ? o.until : NO_LIMIT,
                script.end_mark >= 0 ? script.end_mark : NO_LIMIT);
    reset_keyboard(std::move(script), !scripted);
    reset_graphics();
    reset_shots();
    set_run_seed(seed);
    close_text_file();
    set_data_folders(data_folder_list(o.data));
    // A command-line --level wins over the script's level line.
    choose_start_level(static_cast<uint8_t>(o.level > 0 ? o.level : script_level), o.level == 0 && script_level > 0);
    // Settings and records are a player's: kept only in live play on a
    // device that keeps them, never in a replay, a check or with --defaults.
    // A replay starts from what its script's header lines say instead.
    const bool keeps = !scripted && !o.defaults;
    keep_settings_in(device->keeps_settings && keeps ? user_settings_path() : "");
    keep_records_in(keeps ? device->records : nullptr);
    if (script_settings.has_value()) {
        start_settings_from_script(*script_settings);
    }
    if (script_records) {
        start_records_from_script(script_maxscore, script_maxlines);
    }

    if (!open_outputs(o, seed)) {
        reset_shots();
        finish_outputs(o, 0);
        return 73;
    }

    listen_to_the_run(o);
    int status;
    {
        EndSignals signals;
        try {
            status = game_main();
        } catch (const RunEnd& end) {
            status = end.status;
            if (end.from_outside) {
                mark_recording_end(game_time());
            }
        }
    }
    stop_listening_to_the_run();
    fflush(stdout);

    const bool ok = finish_outputs(o, game_time());
    close_display();
    close_text_file();
    keep_settings_in("");
    keep_records_in(nullptr);
    choose_start_level(0, false);
    set_data_folders({""});
    device = &HEADLESS_DEVICE;
    return ok ? status : 73;
}
