// Faults met in the window (no audio device, the window closed or destroyed), and what holds whatever ended the run.
//
// Whatever ended it, the sound is what the WAV has, a recording replays to
// the same game, and the headless stop rules hold.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/program.h"
#include "platform/clock.h"
#include "platform/clock_control.h"
#include "platform/held_clock.h"
#include "platform/sdl/records_file.h"
#include "tests/sdl/key_events.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/process.h"
#include "tests/support/trace_reader.h"
#include "tests/support/xvfb.h"

namespace {

// Runs in a real window, the audio driver set for each test and put back after.
class WindowFaults : public XvfbTest {
protected:
    void SetUp() override
    {
        XvfbTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        had_audio_driver = driver != nullptr;
        previous_audio_driver = had_audio_driver ? driver : "";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void TearDown() override
    {
        if (had_audio_driver) {
            setenv("SDL_AUDIODRIVER", previous_audio_driver.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

    std::string previous_audio_driver;
    bool had_audio_driver = false;
};

// The headless run of the same script, up to where the window run stopped.
RunResult headless_run(const DataFolder& d, const std::string& script, int64_t until)
{
    return run_in_process({"--headless", "--keys", script, "--until", std::to_string(until), "--trace",
                           d / "t-headless", "--shot", "end:" + d / "end-headless.png", "--wav", d / "w-headless"},
                          program_main);
}

// The window run's sound, which ends at ms, is the headless run's up to
// there (that one goes on to the next millisecond, to hold the events of ms).
bool same_sound(const std::string& window, const std::string& headless, int64_t ms)
{
    const size_t data = static_cast<size_t>(ms * 441 / 10) * 2;
    return window.size() == 44 + data && headless.size() >= window.size() &&
        window.compare(44, data, headless, 44, data) == 0;
}

// 16-bit samples of a raw file, or of a WAV file past its header.
std::vector<int16_t> samples_of(const std::string& bytes, size_t header)
{
    std::vector<int16_t> samples((bytes.size() - std::min(bytes.size(), header)) / 2);
    if (!samples.empty()) {
        std::memcpy(samples.data(), bytes.data() + header, samples.size() * 2);
    }
    return samples;
}

// The length in ms of the last stretch of sound: from the last silence of
// 10 ms or more before the last sounding sample, to that sample.
double last_sound_ms(const std::vector<int16_t>& s)
{
    constexpr size_t GAP = 441;
    size_t end = s.size();
    while (end > 0 && s[end - 1] == 0) {
        end--;
    }
    size_t start = end;
    size_t zeros = 0;
    while (start > 0 && zeros < GAP) {
        start--;
        zeros = s[start] == 0 ? zeros + 1 : 0;
    }
    return static_cast<double>(end - start - zeros) / 44.1;
}

} // namespace

// Without a working audio device the window plays on in silence: the same
// game as headless, nothing printed.
TEST_F(WindowFaults, WithoutSoundPlaysSilently)
{
    DataFolder d;
    // A game started, a piece brought down (its landing sweep sounds), the
    // game quit (the sweep of the game over screen), the run quit.
    write_file(d / "k",
               "seed 3\n10 space\n20 x\n600 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"
               "+200 s\n+100 s\n+300 q\n+2000 x\n+100 x\n+100 q\n");
    // No driver asked for is what a machine without a sound card meets: every
    // driver SDL knows fails to open.
    for (const char* driver : {"dummy", "nosuchdriver", static_cast<const char*>(nullptr)}) {
        if (driver != nullptr) {
            setenv("SDL_AUDIODRIVER", driver, 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
        const std::string name = driver != nullptr ? driver : "SDL's own choice";
        RunResult r = run_in_process({"--keys", d / "k", "--trace", d / "t", "--wav", d / "w"}, program_main);
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.err, "") << name;
        const int64_t until = game_time();
        RunResult h = headless_run(d, d / "k", until + 1);
        ASSERT_EQ(h.status, 0);
        EXPECT_FALSE(events_of_kind(read_trace(d / "t"), "quit").empty()) << name << ": the run did not reach its end";
        EXPECT_EQ(read_file(d / "t"), read_file(d / "t-headless")) << name;
        EXPECT_TRUE(same_sound(read_file(d / "w"), read_file(d / "w-headless"), until)) << name;
    }
}

// Closing the window ends the run at once and cleanly, wherever the game
// waits: in the window's pause, at the stage card, on the key definition
// screen. What was written up to then is what a headless run of the same
// script writes up to the same moment.
TEST_F(WindowFaults, ClosingTheWindowEndsCleanly)
{
    struct Case {
        const char* name;
        const char* script;
        bool pause;
    };
    const Case cases[] = {
        {"the pause", "seed 8\n10 space\n20 x\n600000 y\n", true},
        {"the stage card", "seed 8\n10 space\n600000 x\n", false},
        {"the key definition screen", "seed 8\n10 k\n600000 x\n", false},
    };
    for (const Case& c : cases) {
        DataFolder d;
        write_file(d / "k", c.script);
        // The pause is checked on the game's own clock: while it holds, a
        // second of waiting moves game time not at all.
        int64_t paused_at = -1;
        int64_t paused_after = -1;
        // The closer acts on the wall clock, as a player would, while the run
        // waits; nothing is asserted on how long anything took.
        std::thread closer([&] {
            if (c.pause) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                press(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
                while ((clock_holds() & HELD_BY_PAUSE) == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                paused_at = held_clock_ns();
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                paused_after = held_clock_ns();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            }
            SDL_Event q{};
            q.type = SDL_QUIT;
            push(q);
        });
        RunResult r = run_in_process({"--keys", d / "k", "--until", "30000", "--trace", d / "t", "--shot",
                                      "end:" + d / "end.png", "--wav", d / "w"},
                                     program_main);
        closer.join();
        const int64_t until = game_time();
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_LT(until, 30000) << c.name << ": the run went on to its limit";
        if (c.pause) {
            EXPECT_GE(paused_at, 0) << c.name;
            EXPECT_EQ(paused_after, paused_at) << c.name << ": game time moved during the pause";
        }
        RunResult h = headless_run(d, d / "k", until + 1);
        ASSERT_EQ(h.status, 0);
        EXPECT_EQ(read_file(d / "t"), read_file(d / "t-headless")) << c.name;
        EXPECT_TRUE(read_file(d / "end.png") == read_file(d / "end-headless.png"))
            << c.name << ": the last picture differs";
        EXPECT_TRUE(same_sound(read_file(d / "w"), read_file(d / "w-headless"), until)) << c.name;
    }
}

// The sweep before the game over wipe sounds through the audio device as long
// as in the WAV: the wipe holds the clock, and the device must still reach
// the silence the game queued as it began, not buzz on through the wipe. SDL's
// disk driver stands in for a sound card and writes what the device plays.
TEST_F(WindowFaults, DeviceSoundsTheGameOverSweepAsTheWavDoes)
{
    DataFolder d;
    // A game started, its stage card dismissed, pieces dropped every 25 ms
    // until the well is full: found headless, then replayed in the window up
    // to there, so the run ends at the game over screen's first read.
    std::string keys = "seed 5\n10 space\n20 x\n";
    for (int t = 600; t < 30000; t += 25) {
        keys += std::to_string(t) + " 2\n";
    }
    write_file(d / "long", keys);
    ASSERT_EQ(run_in_process({"--headless", "--keys", d / "long", "--until", "30000", "--trace", d / "t"}, program_main)
                  .status,
              0);
    const auto over = events_of_kind(read_trace(d / "t"), "over");
    ASSERT_FALSE(over.empty());
    const int64_t over_at = over.front().t();
    keys = "seed 5\n10 space\n20 x\n";
    for (int t = 600; t <= over_at; t += 25) {
        keys += std::to_string(t) + " 2\n";
    }
    write_file(d / "k", keys);

    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (d / "device.raw").c_str(), 1);
    RunResult r = run_in_process({"--keys", d / "k", "--wav", d / "w"}, program_main);
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_EQ(r.status, 0);
    const double wav_ms = last_sound_ms(samples_of(read_file(d / "w"), 44));
    const double device_ms = last_sound_ms(samples_of(read_file(d / "device.raw"), 0));
    ASSERT_GT(wav_ms, 1500) << "the script did not reach the game over sweep";
    // The disk driver asks for buffers on whole milliseconds, a little faster
    // than it plays them, and the mixer eases that away: a few percent either
    // way. Sounding on through the wipe adds a quarter. On a busy machine the
    // driver's thread is late for buffers and the mixer skips what is past, so
    // the device may fall short, never run over.
    EXPECT_LE(device_ms, wav_ms * 1.08 + 30) << "the WAV's sweep lasts " << wav_ms << " ms";
    EXPECT_GE(device_ms, wav_ms * 0.7) << "the WAV's sweep lasts " << wav_ms << " ms";
}

// A live game closed by the window manager: the recording says where the run
// ended, so its replay ends there too and gives the same trace, not a longer game.
TEST_F(WindowFaults, ClosedLiveRunReplaysToTheSameTrace)
{
    DataFolder d;
    std::thread player([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        press(SDL_SCANCODE_SPACE, SDLK_SPACE, 0, " ");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        press(SDL_SCANCODE_X, SDLK_x, 0, "x");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int i = 0; i < 60; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            press(SDL_SCANCODE_KP_2, SDLK_KP_2, 0, "2");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        SDL_Event q{};
        q.type = SDL_QUIT;
        push(q);
    });
    RunResult live = run_in_process({"--defaults", "--record", d / "rec", "--trace", d / "t-live"}, program_main);
    player.join();
    ASSERT_EQ(live.status, 0) << live.err;
    const int64_t ended_at = game_time();
    const std::string recording = read_file(d / "rec");
    EXPECT_NE(recording.find("\n# end " + std::to_string(ended_at) + "\n"), std::string::npos) << recording;
    ASSERT_FALSE(events_of_kind(read_trace(d / "t-live"), "piece").empty()) << "the live game landed no piece";

    RunResult replay = run_in_process({"--headless", "--keys", d / "rec", "--trace", d / "t-replay"}, program_main);
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(game_time(), ended_at);
    EXPECT_EQ(read_file(d / "t-replay"), read_file(d / "t-live"));
}

// A windowed replay stops by the headless rules: at --until, at the same game
// time and with the same trace and picture; without --until, the idle stop
// stands 600 s after the last key, as headless.
TEST_F(WindowFaults, ReplayStopsByTheHeadlessRules)
{
    DataFolder d;
    // A game quit at once, the records seen, then the menu with the script spent.
    write_file(d / "k", "seed 4\n10 space\n20 x\n600 q\n+2000 x\n+100 x\n");
    RunResult w = run_in_process(
        {"--keys", d / "k", "--until", "6000", "--trace", d / "t", "--shot", "end:" + d / "end.png"}, program_main);
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(game_time(), 6000);
    RunResult h = headless_run(d, d / "k", 6000);
    ASSERT_EQ(h.status, 0);
    EXPECT_EQ(game_time(), 6000);
    EXPECT_FALSE(events_of_kind(read_trace(d / "t"), "records").empty());
    EXPECT_EQ(read_file(d / "t"), read_file(d / "t-headless"));
    EXPECT_TRUE(read_file(d / "end.png") == read_file(d / "end-headless.png"));

    write_file(d / "quit", "seed 4\n100 q\n");
    for (const bool windowed : {true, false}) {
        std::vector<std::string> args{"--keys", d / "quit"};
        if (!windowed) {
            args.insert(args.begin(), "--headless");
        }
        ASSERT_EQ(run_in_process(args, program_main).status, 0);
        EXPECT_EQ(scheduled_stop(), 100 + IDLE_STOP_MS) << (windowed ? "windowed" : "headless");
    }
}

namespace {

// A window manager on the suite's display while it lives, as a player's
// desktop has: it frames the game's window and speaks to it, which a bare
// X server never does. Not started when openbox is not installed.
class WindowManager {
public:
    explicit WindowManager(Display* x) : x_(x)
    {
        pid_ = fork();
        if (pid_ == 0) {
            const int null_fd = open("/dev/null", O_WRONLY);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        // It is ready once it names itself on the root window.
        const Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
        for (int i = 0; i < 800 && !running(); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long left = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(x_, DefaultRootWindow(x_), check, 0, 1, False, AnyPropertyType, &type, &format,
                                   &count, &left, &data) == Success &&
                data != nullptr) {
                ready_ = count > 0;
                XFree(data);
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
            }
        }
        // Naming itself comes early in its start: a window mapped before it
        // handles maps is never shown, and SDL would wait for ever for the
        // game's to be. So it is ready once it frames a window of ours.
        bool framed = false;
        for (int i = 0; i < 40 && ready_ && !framed; i++) {
            framed = frames_a_window();
        }
        ready_ = framed;
    }
    ~WindowManager()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const
    {
        return pid_ > 0 && ready_;
    }

private:
    // Maps a small window and waits half a second for the manager to put it
    // in a frame.
    bool frames_a_window()
    {
        const Window root = DefaultRootWindow(x_);
        const Window probe = XCreateSimpleWindow(x_, root, 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(x_, probe);
        XFlush(x_);
        bool framed = false;
        for (int i = 0; i < 20 && !framed; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            Window tree_root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned n = 0;
            if (XQueryTree(x_, probe, &tree_root, &parent, &children, &n) != 0) {
                framed = parent != root;
                XFree(children);
            }
        }
        XDestroyWindow(x_, probe);
        XSync(x_, False);
        return framed;
    }

    Display* x_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The viewable window of the process pid (SDL names it in _NET_WM_PID), under
// a window manager's frame or not; 0 while there is none.
Window window_of_process(Display* x, Window under, pid_t pid)
{
    const Atom pid_atom = XInternAtom(x, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    XWindowAttributes a;
    if (XGetWindowProperty(x, under, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left, &data) ==
            Success &&
        data != nullptr) {
        const bool ours = count == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
        XFree(data);
        if (ours && XGetWindowAttributes(x, under, &a) != 0 && a.map_state == IsViewable) {
            return under;
        }
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(x, under, &root, &parent, &children, &n) != 0) {
        for (unsigned i = 0; i < n && found == 0; i++) {
            found = window_of_process(x, children[i], pid);
        }
        XFree(children);
    }
    return found;
}

int ignore_x_errors(Display*, XErrorEvent*)
{
    return 0;
}

}

// A window destroyed from outside (as xdotool windowclose does) under a
// window manager ends the run as a close does, every time, wherever the game
// waits: exit 0, nothing on standard error, a finished WAV, and a recording
// that says where the run ended and replays to the same trace. SDL, hiding
// such a window as it destroys it, could wait for ever for news of it.
TEST_F(WindowFaults, DestroyedFromOutsideEndsLikeAClose)
{
    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    // The game's window vanishes under our looks at it.
    XErrorHandler previous = XSetErrorHandler(ignore_x_errors);
    WindowManager manager(x);
    if (!manager.running()) {
        XSetErrorHandler(previous);
        XCloseDisplay(x);
        GTEST_SKIP() << "openbox is not installed or did not start";
    }
    struct Screen {
        const char* name;
        const char* script;
        int close_after_ms;     // from the window's appearing; each screen waits for a key, so a
                                // busy machine that is slow to get there still closes it there
        const char* last_event; // the trace's last event by then; "": none yet
    };
    const Screen screens[] = {
        {"the title", "seed 6\n600000 x\n", 300, ""},
        {"the stage card", "seed 6\n100 space\n600000 x\n", 1000, "menu"},
        {"the game over screen", "seed 6\n100 space\n200 x\n300 q\n600000 x\n", 3000, "over"},
    };
    constexpr int TRIES = 20;
    DataFolder d;
    // One game at a time: a window that loses the focus holds its game.
    for (int i = 0; i < TRIES; i++) {
        for (const Screen& s : screens) {
            const std::string where = std::string(s.name) + ", try " + std::to_string(i + 1);
            const std::string folder = d / (std::to_string(&s - screens) + "-" + std::to_string(i));
            std::filesystem::create_directory(folder);
            for (const char* file : {"evgraph.dat", "levels.dat"}) {
                std::filesystem::copy_file(d / file, folder + "/" + file);
            }
            write_file(folder + "/k", s.script);
            const Process game = start_program(folder, {"--keys", "k", "--record", "rec", "--trace", "t", "--wav", "w"},
                                               {{"SDL_AUDIODRIVER", "dummy"}});
            Window w = 0;
            for (int k = 0; k < 800 && w == 0; k++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                w = window_of_process(x, DefaultRootWindow(x), game.pid);
            }
            EXPECT_NE(w, 0u) << where << ": the game's window never appeared";
            // A little later at each try, so the close meets the game at
            // different moments of its screen.
            std::this_thread::sleep_for(std::chrono::milliseconds(s.close_after_ms + 37 * (i % 5)));
            if (w != 0) {
                XDestroyWindow(x, w);
                XFlush(x);
            }
            const ProcessRun r = wait_for_program(game, 20);
            ASSERT_TRUE(r.finished) << where << ": the game hung";
            EXPECT_EQ(r.status, 0) << where;
            EXPECT_EQ(r.err, "") << where;
            const std::string wav = read_file(folder + "/w");
            ASSERT_GE(wav.size(), 44u) << where;
            uint32_t data_size = 0;
            std::memcpy(&data_size, wav.data() + 40, 4);
            EXPECT_EQ(data_size, wav.size() - 44) << where << ": the WAV was not finished";
            EXPECT_NE(read_file(folder + "/rec").find("\n# end "), std::string::npos)
                << where << ": the recording does not say where it ended";
            const auto trace = read_trace(folder + "/t");
            EXPECT_EQ(trace.empty() ? "" : trace.back().kind(), s.last_event)
                << where << ": closed elsewhere than meant";
            RunResult replay = run_in_process(
                {"--headless", "--keys", folder + "/rec", "--trace", folder + "/t-replay"}, program_main);
            EXPECT_EQ(replay.status, 0) << where;
            EXPECT_EQ(read_file(folder + "/t-replay"), read_file(folder + "/t")) << where;
        }
    }
    XSetErrorHandler(previous);
    XCloseDisplay(x);
}

// A signal ends a run in the window as closing it does, outputs finished and
// the recording marked where it ended, but with the status shells expect of
// a program a signal ended: 128 plus its number. The terminal closed
// (SIGHUP) and Ctrl+\ (SIGQUIT) too, which once left every output empty.
TEST_F(WindowFaults, SignalsEndTheRunWithTheirStatus)
{
    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    XErrorHandler previous = XSetErrorHandler(ignore_x_errors);
    DataFolder d;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        const std::string name = strsignal(signal);
        const std::string folder = d / std::to_string(signal);
        std::filesystem::create_directory(folder);
        for (const char* file : {"evgraph.dat", "levels.dat"}) {
            std::filesystem::copy_file(d / file, folder + "/" + file);
        }
        // In play, pieces falling.
        write_file(folder + "/k", "seed 3\n100 space\n200 x\n600000 x\n");
        const Process game = start_program(folder, {"--keys", "k", "--record", "rec", "--trace", "t", "--wav", "w"},
                                           {{"SDL_AUDIODRIVER", "dummy"}});
        Window w = 0;
        for (int k = 0; k < 800 && w == 0; k++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            w = window_of_process(x, DefaultRootWindow(x), game.pid);
        }
        EXPECT_NE(w, 0u) << name << ": the game's window never appeared";
        // Well into play: the window appears before the game has drawn, and
        // a busy machine can take a second or more to get that far.
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        kill(game.pid, signal);
        const ProcessRun r = wait_for_program(game, 20);
        ASSERT_TRUE(r.finished) << name << ": the game did not end";
        EXPECT_FALSE(r.signalled) << name << ": the outputs were not finished";
        EXPECT_EQ(r.status, 128 + signal) << name;
        EXPECT_EQ(r.err, "") << name;
        const std::string wav = read_file(folder + "/w");
        ASSERT_GT(wav.size(), 44u) << name;
        uint32_t data_size = 0;
        std::memcpy(&data_size, wav.data() + 40, 4);
        EXPECT_EQ(data_size, wav.size() - 44) << name << ": the WAV was not finished";
        EXPECT_NE(read_file(folder + "/rec").find("\n# end "), std::string::npos)
            << name << ": the recording does not say where it ended";
        EXPECT_FALSE(events_of_kind(read_trace(folder + "/t"), "level").empty()) << name << ": no game was played";
        RunResult replay =
            run_in_process({"--headless", "--keys", folder + "/rec", "--trace", folder + "/t-replay"}, program_main);
        EXPECT_EQ(replay.status, 0) << name;
        EXPECT_EQ(read_file(folder + "/t-replay"), read_file(folder + "/t")) << name;
    }
    XSetErrorHandler(previous);
    XCloseDisplay(x);
}

// Live play with the arrows and the default keys: the game reads the
// keypad's digits for them, the recording holds those digits, and it
// replays to the same trace.
TEST_F(WindowFaults, ArrowsInLivePlayReplayExactly)
{
    DataFolder d;
    std::thread player([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        press(SDL_SCANCODE_SPACE, SDLK_SPACE, 0, " ");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        press(SDL_SCANCODE_X, SDLK_x, 0, "x");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        for (const auto& [scan, sym] : {std::pair{SDL_SCANCODE_LEFT, SDLK_LEFT},
                                        {SDL_SCANCODE_UP, SDLK_UP},
                                        {SDL_SCANCODE_LEFT, SDLK_LEFT},
                                        {SDL_SCANCODE_RIGHT, SDLK_RIGHT}}) {
            press(scan, sym);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        for (int i = 0; i < 40; i++) {
            press(SDL_SCANCODE_DOWN, SDLK_DOWN);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        SDL_Event q{};
        q.type = SDL_QUIT;
        push(q);
    });
    RunResult live = run_in_process({"--defaults", "--record", d / "rec", "--trace", d / "t-live"}, program_main);
    player.join();
    ASSERT_EQ(live.status, 0) << live.err;
    // The keys of the recording after its seed: the digits, never an arrow.
    std::vector<std::string> keys;
    for (const std::string& line : lines_of(read_file(d / "rec"))) {
        std::istringstream tokens(line);
        std::string stamp;
        std::string key;
        for (tokens >> stamp; tokens >> key;) {
            keys.push_back(key);
        }
    }
    for (const char* digit : {"4", "5", "6", "2"}) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), digit), keys.end()) << digit << " is not recorded";
    }
    for (const char* arrow : {"left", "right", "up", "down"}) {
        EXPECT_EQ(std::find(keys.begin(), keys.end(), arrow), keys.end()) << arrow << " is recorded";
    }
    ASSERT_FALSE(events_of_kind(read_trace(d / "t-live"), "piece").empty()) << "no piece landed";
    RunResult replay = run_in_process({"--headless", "--keys", d / "rec", "--trace", d / "t-replay"}, program_main);
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(read_file(d / "t-replay"), read_file(d / "t-live"));
}

// Live play keeps each level file's records: a run starts from those kept
// for the campaign, its recording says so and replays to the same trace,
// and the records are written back; --defaults neither reads nor writes them.
TEST_F(WindowFaults, LivePlayStartsFromKeptRecordsAndItsRecordingReplays)
{
    DataFolder d;
    ScopedEnvironment config("XDG_CONFIG_HOME", d / "config");
    ScopedEnvironment data_home("XDG_DATA_HOME", d / "data");
    const std::string campaign = RECORDS_FILE.identify(d / "levels.dat");
    ASSERT_EQ(campaign.size(), 64u);
    const std::string records = d / "data/zaldor/records";
    std::filesystem::create_directories(d / "data/zaldor");
    const std::string kept = campaign + " 5000 40\n";
    write_file(records, kept);

    // A game quit at once: space, a key for the stage card, the quit key,
    // a key for each game over screen; then the window is closed.
    // The first game over screen comes after the speaker's sweep.
    auto player = [] {
        const struct {
            int after_ms;
            SDL_Scancode scan;
            const char* text;
        } keys[] = {{1500, SDL_SCANCODE_SPACE, " "},
                    {1500, SDL_SCANCODE_X, "x"},
                    {700, SDL_SCANCODE_Q, "q"},
                    {3500, SDL_SCANCODE_X, "x"},
                    {1500, SDL_SCANCODE_X, "x"}};
        for (const auto& k : keys) {
            std::this_thread::sleep_for(std::chrono::milliseconds(k.after_ms));
            press(k.scan, k.text[0], 0, k.text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        SDL_Event q{};
        q.type = SDL_QUIT;
        push(q);
    };
    for (bool defaults : {true, false}) {
        SCOPED_TRACE(defaults ? "--defaults" : "kept records");
        std::thread playing(player);
        std::vector<std::string> args = {"--record", d / "rec", "--trace", d / "t-live"};
        if (defaults) {
            args.push_back("--defaults");
        }
        RunResult live = run_in_process(args, program_main);
        playing.join();
        ASSERT_EQ(live.status, 0) << live.err;
        const std::vector<TraceEvent> seen = events_of_kind(read_trace(d / "t-live"), "records");
        ASSERT_EQ(seen.size(), 1u) << read_file(d / "t-live");
        EXPECT_EQ(seen[0].number("maxscore"), defaults ? 0 : 5000);
        EXPECT_EQ(seen[0].number("maxlines"), defaults ? 0 : 40);
        const std::vector<std::string> recording = lines_of(read_file(d / "rec"));
        ASSERT_GE(recording.size(), 2u);
        EXPECT_EQ(recording[1] == "records 5000 40", !defaults) << recording[1];
        if (defaults) {
            EXPECT_EQ(read_file(records), kept) << "--defaults wrote the records";
            continue;
        }
        // Written back after the game over screen, the file whole and its own.
        EXPECT_NE(read_file(records), kept);
        EXPECT_NE(read_file(records).find(kept), std::string::npos) << read_file(records);
        RunResult replay = run_in_process({"--headless", "--keys", d / "rec", "--trace", d / "t-replay"}, program_main);
        ASSERT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(read_file(d / "t-replay"), read_file(d / "t-live"));
    }
}

// A live game that starts from the player's saved keys, a saved sound
// setting of off, or --level: its recording says so in its header lines and
// replays headless to the same trace, keys read at the same moments and the
// game going the same way.
TEST_F(WindowFaults, LivePlayFromSavedKeysSoundOrLevelReplaysExactly)
{
    using Press = std::pair<SDL_Scancode, const char*>; // the key, and its text when it types one
    const std::vector<Press> arrows = {{SDL_SCANCODE_LEFT, nullptr},
                                       {SDL_SCANCODE_UP, nullptr},
                                       {SDL_SCANCODE_LEFT, nullptr},
                                       {SDL_SCANCODE_RIGHT, nullptr}};
    const struct {
        const char* name;
        const char* settings; // nullptr: --defaults
        std::vector<std::string> options;
        bool from_menu; // space starts the game; otherwise --level did
        std::vector<Press> moves;
        SDL_Scancode down;
        const char* down_text;
        const char* header; // the header line the recording must hold
    } cases[] = {
        {"saved keys",
         "rotate-left = up\nright = right\nleft = left\ndown = down\nquit = z\n",
         {},
         true,
         arrows,
         SDL_SCANCODE_DOWN,
         nullptr,
         "keys 72 57 77 75 80 115 122 56"},
        {"the sound saved off", "sound = off\n", {}, true, {}, SDL_SCANCODE_2, "2", "sound off"},
        {"--level", nullptr, {"--level", "4"}, false, {}, SDL_SCANCODE_2, "2", "level 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder d;
        ScopedEnvironment config("XDG_CONFIG_HOME", d / "config");
        ScopedEnvironment data_home("XDG_DATA_HOME", d / "data");
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--record", d / "rec", "--trace", d / "t-live"});
        if (c.settings == nullptr) {
            args.push_back("--defaults");
        } else {
            std::filesystem::create_directories(d / "config/zaldor");
            write_file(d / "config/zaldor/settings", c.settings);
        }
        std::thread player([&] {
            auto type = [](SDL_Scancode scan, const char* text, int then_ms) {
                press(scan, SDL_GetKeyFromScancode(scan), 0, text);
                std::this_thread::sleep_for(std::chrono::milliseconds(then_ms));
            };
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            if (c.from_menu) {
                type(SDL_SCANCODE_SPACE, " ", 700);
            }
            type(SDL_SCANCODE_X, "x", 700);
            for (const Press& p : c.moves) {
                type(p.first, p.second, 60);
            }
            for (int i = 0; i < 40; i++) {
                type(c.down, c.down_text, 30);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            SDL_Event q{};
            q.type = SDL_QUIT;
            push(q);
        });
        RunResult live = run_in_process(args, program_main);
        player.join();
        ASSERT_EQ(live.status, 0) << live.err;
        const std::vector<std::string> recording = lines_of(read_file(d / "rec"));
        ASSERT_GE(recording.size(), 2u);
        EXPECT_EQ(recording[1], c.header);
        ASSERT_FALSE(events_of_kind(read_trace(d / "t-live"), "piece").empty()) << "no piece landed";
        RunResult replay = run_in_process({"--headless", "--keys", d / "rec", "--trace", d / "t-replay"}, program_main);
        ASSERT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(read_file(d / "t-replay"), read_file(d / "t-live"));
    }
}
