// Benchmark of the window as a player meets it, beside a peer game: start-up, memory, CPU and wake-ups, key to picture and to sound.
//
// The peer is a well-known SDL falling-block game from Debian, measured side
// by side when it is installed.
//
// Usage: bench_window_figures [ZALDOR [PEER]]
//   ZALDOR: the game's binary (default: zaldor beside this benchmark, which finds its data beside it too)
//   PEER:   the other game (default /usr/games/ltris; apt-get install ltris; skipped when missing)
// Needs Xvfb (apt-get install xvfb). Takes about two minutes.
//
// Method. The benchmark starts its own Xvfb (1024x768x24, no GPU, so nothing is
// drawn by a graphics card) and drives each game there with XTest, as a player
// would. Neither game gets an audio device (this machine has no sound card and
// no sound server), except for the key-to-sound figure, which uses SDL's disk
// audio driver. The game runs with --defaults, so no settings file is read or written; the peer gets an empty HOME.
// - Windows mapped at start-up: MapNotify events of top-level windows (the
//   root window watched with SubstructureNotifyMask) in the first 3 s; the most
//   of five launches.
// - Every look at the pixels copies the root window's over the first mapped
//   window's area through shared memory (XShmGetImage, 0.2 ms a look here),
//   or XGetImage where the server has no shared memory: sent down the socket
//   the pixels took tens of ms a look on a busy machine, the server drew
//   nothing meanwhile, and the looks made most of what they measured. The
//   shared memory and the buffer the pixels are copied to are the same from
//   look to look and launch to launch: new memory at every look, faulted in
//   page by page, cost the watcher about 5 ms a look of the processor the
//   games wait for on a virtual machine where a page fault costs 12 us.
// - Launch to first non-black pixel: from just before posix_spawn() to the first look
//   (polled with a 1 ms pause between looks, so the watcher does not keep the
//   X server from drawing) that finds a pixel not black; five launches,
//   median and range.
// - Peak memory at the title: VmHWM of /proc/PID/status 3 s after launch.
// - CPU at the menu, and in play with no keys: the CPU time of all the
//   process's threads (/proc/PID/task/*/schedstat, in ns) over 10 s, as a share of one core.
//   Play is reached with the keys (or, for the peer, the clicks) that start a game, then 1 s is let pass.
// - Wake-ups per second in play: the sum over /proc/PID/task/*/status of
//   voluntary and involuntary context switches over the same 10 s.
// - Key press to changed pixels (the game only): in play, 20 presses of the
//   left and right keys in turn, 300 ms apart (XTest, flushed); the time from
//   the press to the first look (no pause between looks) whose window pixels
//   differ from just before it. It includes the X server's turns at the
//   processor, to take the key and to draw: on a busy machine most of it. A piece falling on its own in those few ms would count too: rare at
//   one row in 600 ms.
// - Key press to sound (the game only): SDL_AUDIODRIVER=disk writes what the
//   device plays to a file as it plays it; the down key is pressed every
//   150 ms for 20 s in play, pieces land and sound; each start of a sound
//   after 50 ms of silence is timed from the last press before it (starts
//   more than 150 ms after a press are a piece landing on its own, and
//   dropped). The file is written through a stdio buffer, a few of the
//   device's buffers at once, so a sample's time is told by its place: the
//   file is polled every ms, and a sample n samples before the end of what
//   has arrived was played n / 44.1 ms before it arrived.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/textfile_control.h"

namespace {

double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int ignore_x_errors(Display*, XErrorEvent*)
{
    return 0;
}

struct Game {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    bool keys_measured; // the key rows are measured for the game only
};

// Started the way a desktop's launcher starts a program, with posix_spawn:
// a fork would first copy this watcher's memory map (its X connection, its
// shared memory, the buffer of a look) and time that against the game.
pid_t launch(const Game& g, const std::string& display, const std::vector<std::string>& extra_environment)
{
    std::vector<std::string> settings{"DISPLAY=" + display};
    for (const auto& list : {g.environment, extra_environment}) {
        settings.insert(settings.end(), list.begin(), list.end());
    }
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; e++) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(settings.begin(), settings.end(),
                                          [&](const std::string& s) { return s.compare(0, name.size(), name) == 0; });
        if (!replaced) {
            environment.push_back(entry);
        }
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> arguments = g.argv;
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stop(pid_t pid)
{
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        pause_ms(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// CPU time in ns and context switches of all the process's threads.
void process_counters(pid_t pid, int64_t& cpu_ns, int64_t& switches)
{
    cpu_ns = 0;
    switches = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr) {
        return;
    }
    while (const dirent* e = readdir(folder)) {
        if (e->d_name[0] == '.') {
            continue;
        }
        const std::string base = tasks + "/" + e->d_name;
        if (FILE* f = fopen((base + "/schedstat").c_str(), "r")) {
            long long ns = 0;
            if (fscanf(f, "%lld", &ns) == 1) {
                cpu_ns += ns;
            }
            fclose(f);
        }
        if (FILE* f = fopen((base + "/status").c_str(), "r")) {
            char line[256];
            while (fgets(line, sizeof line, f) != nullptr) {
                long long v = 0;
                if (sscanf(line, "voluntary_ctxt_switches: %lld", &v) == 1 ||
                    sscanf(line, "nonvoluntary_ctxt_switches: %lld", &v) == 1) {
                    switches += v;
                }
            }
            fclose(f);
        }
    }
    closedir(folder);
}

double peak_memory_mb(pid_t pid)
{
    FILE* f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    double mb = 0;
    if (f != nullptr) {
        char line[256];
        while (fgets(line, sizeof line, f) != nullptr) {
            long kb = 0;
            if (sscanf(line, "VmHWM: %ld kB", &kb) == 1) {
                mb = kb / 1024.0;
            }
        }
        fclose(f);
    }
    return mb;
}

struct Load {
    double cpu_percent;
    double wakeups_per_second;
};

Load measure_load(pid_t pid, int ms)
{
    int64_t cpu0 = 0;
    int64_t sw0 = 0;
    int64_t cpu1 = 0;
    int64_t sw1 = 0;
    process_counters(pid, cpu0, sw0);
    const double start = now_ms();
    pause_ms(ms);
    process_counters(pid, cpu1, sw1);
    const double elapsed = now_ms() - start;
    return {(cpu1 - cpu0) / 1e6 / elapsed * 100.0, (sw1 - sw0) * 1000.0 / elapsed};
}

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

// The pixels of the root window over an area, or empty when they cannot be
// read: through shared memory where the server offers it, so a look costs
// the server one copy rather than sending the pixels down the socket, which
// on a busy machine took tens of ms a look and held back the very drawing
// being waited for.
class Grabber {
public:
    explicit Grabber(Display* x) : x_(x), shared_(XShmQueryExtension(x) == True) { }
    ~Grabber()
    {
        release();
    }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    // The pixels in a buffer of the grabber's own, reused look after look:
    // a new one each look would be fresh memory, and where a page fault
    // costs tens of microseconds (a virtual machine) each look would cost
    // the watcher milliseconds of processor the games wait for.
    const std::vector<uint32_t>& operator()(const Area& a)
    {
        pixels_.clear();
        if (a.w <= 0 || a.h <= 0) {
            return pixels_;
        }
        if (shared_ && (image_ == nullptr || image_->width != a.w || image_->height != a.h)) {
            release();
            image_ =
                XShmCreateImage(x_, DefaultVisual(x_, DefaultScreen(x_)), DefaultDepth(x_, DefaultScreen(x_)), ZPixmap,
                                nullptr, &segment_, static_cast<unsigned>(a.w), static_cast<unsigned>(a.h));
            segment_.shmid = image_ != nullptr
                ? shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * a.h, IPC_CREAT | 0600)
                : -1;
            if (segment_.shmid < 0) {
                release();
                shared_ = false;
            } else {
                segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
                segment_.readOnly = False;
                XShmAttach(x_, &segment_);
                XSync(x_, False);
                // Gone once both ends let go.
                shmctl(segment_.shmid, IPC_RMID, nullptr);
            }
        }
        XImage* image = nullptr;
        if (shared_) {
            if (XShmGetImage(x_, DefaultRootWindow(x_), image_, a.x, a.y, AllPlanes) == False) {
                return pixels_;
            }
            image = image_;
        } else {
            image = XGetImage(x_, DefaultRootWindow(x_), a.x, a.y, static_cast<unsigned>(a.w),
                              static_cast<unsigned>(a.h), AllPlanes, ZPixmap);
            if (image == nullptr) {
                return pixels_;
            }
        }
        pixels_.resize(static_cast<size_t>(a.w) * a.h);
        for (int row = 0; row < a.h; row++) {
            std::memcpy(pixels_.data() + static_cast<size_t>(row) * a.w, image->data + row * image->bytes_per_line,
                        static_cast<size_t>(a.w) * 4);
        }
        if (!shared_) {
            XDestroyImage(image);
        }
        return pixels_;
    }

private:
    void release()
    {
        if (image_ != nullptr) {
            if (image_->data != nullptr) {
                XShmDetach(x_, &segment_);
                XSync(x_, False);
                shmdt(segment_.shmaddr);
                image_->data = nullptr;
            }
            XDestroyImage(image_);
            image_ = nullptr;
        }
    }

    Display* x_;
    bool shared_;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    std::vector<uint32_t> pixels_;
};

bool any_lit(const std::vector<uint32_t>& pixels)
{
    return std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
}

struct Launch {
    pid_t pid = -1;
    int windows_mapped = 0;
    double first_pixel_ms = -1;
    Area area;
};

// Launches the game and watches it for 3 s: windows mapped, the first lit
// pixel. The grabber is the same for every launch of a game, so its memory
// is not new at each launch either.
Launch watch_launch(Display* x, const Game& g, const std::string& display, Grabber& grab)
{
    Launch l;
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, True);
    const double start = now_ms();
    l.pid = launch(g, display, {});
    bool have_area = false;
    while (now_ms() - start < 3000) {
        while (XPending(x) > 0) {
            XEvent ev;
            XNextEvent(x, &ev);
            if (ev.type == MapNotify && ev.xmap.event == DefaultRootWindow(x)) {
                l.windows_mapped++;
                XWindowAttributes a;
                if (XGetWindowAttributes(x, ev.xmap.window, &a) != 0) {
                    l.area = {std::max(a.x, 0), std::max(a.y, 0), a.width, a.height};
                    have_area = true;
                }
            }
        }
        if (have_area && l.first_pixel_ms < 0 && any_lit(grab(l.area))) {
            l.first_pixel_ms = now_ms() - start;
        }
        // A millisecond between looks: polling without pause keeps the X
        // server busy copying pixels out, and the game's first picture
        // waits behind those copies.
        pause_ms(l.first_pixel_ms >= 0 ? 5 : 1);
    }
    XSelectInput(x, DefaultRootWindow(x), NoEventMask);
    return l;
}

void key(Display* x, KeySym sym)
{
    const KeyCode code = XKeysymToKeycode(x, sym);
    XTestFakeKeyEvent(x, code, True, 0);
    XTestFakeKeyEvent(x, code, False, 0);
    XFlush(x);
}

void click(Display* x, int px, int py)
{
    XTestFakeMotionEvent(x, -1, px, py, 0);
    XFlush(x);
    pause_ms(300);
    XTestFakeButtonEvent(x, 1, True, 0);
    XTestFakeButtonEvent(x, 1, False, 0);
    XFlush(x);
    pause_ms(700);
}

// From the title into a game, as a player would.
void start_play(Display* x, const Game& g, const Area& a)
{
    if (g.keys_measured) {
        key(x, XK_space);
        pause_ms(1000);
        key(x, XK_x);
    } else {
        // The peer's menu: New Game, the game type to Classic, Start Game.
        click(x, a.x + 160, a.y + 268);
        click(x, a.x + 160, a.y + 327);
        click(x, a.x + 160, a.y + 225);
    }
    pause_ms(1000);
}

struct Range {
    std::vector<double> values;
    std::string text(const char* unit) const
    {
        if (values.empty()) {
            return "-";
        }
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        char s[96];
        std::snprintf(s, sizeof s, "median %.0f%s (%.0f-%.0f)", v[v.size() / 2], unit, v.front(), v.back());
        return s;
    }
};

struct Figures {
    int windows_mapped = 0;
    Range first_pixel;
    double peak_mb = 0;
    Load menu{};
    Load play{};
    Range key_to_pixels;
    Range key_to_sound;
};

void measure_key_to_pixels(Display* x, const Area& a, Range& r)
{
    Grabber grab(x);
    for (int i = 0; i < 20; i++) {
        const std::vector<uint32_t> before = grab(a);
        const double pressed = now_ms();
        key(x, i % 2 == 0 ? XK_4 : XK_6);
        while (now_ms() - pressed < 300) {
            if (grab(a) != before) {
                r.values.push_back(now_ms() - pressed);
                break;
            }
        }
        pause_ms(static_cast<int>(std::max(0.0, 300 - (now_ms() - pressed))));
    }
}

void measure_key_to_sound(Display* x, const Game& g, const std::string& display, Range& r)
{
    char folder[] = "/tmp/bench-window-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return;
    }
    const std::string file = std::string(folder) + "/device.raw";
    const pid_t pid = launch(g, display, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file});
    pause_ms(3000);
    start_play(x, g, {});
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd >= 0) {
        lseek(fd, 0, SEEK_END);
        std::vector<double> presses;
        double next_press = now_ms();
        const double end = now_ms() + 20000;
        int silent_samples = 0;
        int16_t buffer[4096];
        while (now_ms() < end) {
            if (now_ms() >= next_press) {
                key(x, XK_2);
                presses.push_back(now_ms());
                next_press = presses.back() + 150;
            }
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                pause_ms(1);
                continue;
            }
            const double seen = now_ms();
            const ssize_t count = n / 2;
            for (ssize_t i = 0; i < count; i++) {
                if (buffer[i] == 0) {
                    silent_samples++;
                    continue;
                }
                const double played = seen - (count - i) / 44.1;
                const auto after = std::upper_bound(presses.begin(), presses.end(), played);
                if (silent_samples >= 2205 && after != presses.begin() && played - after[-1] < 150) {
                    r.values.push_back(played - after[-1]);
                }
                silent_samples = 0;
            }
        }
        close(fd);
    }
    stop(pid);
    unlink(file.c_str());
    rmdir(folder);
}

Figures measure(Display* x, const Game& g, const std::string& display)
{
    Figures f;
    Launch last;
    Grabber grab(x);
    for (int i = 0; i < 5; i++) {
        if (last.pid > 0) {
            stop(last.pid);
        }
        last = watch_launch(x, g, display, grab);
        f.windows_mapped = std::max(f.windows_mapped, last.windows_mapped);
        if (last.first_pixel_ms >= 0) {
            f.first_pixel.values.push_back(last.first_pixel_ms);
        }
    }
    f.peak_mb = peak_memory_mb(last.pid);
    f.menu = measure_load(last.pid, 10000);
    start_play(x, g, last.area);
    f.play = measure_load(last.pid, 10000);
    if (g.keys_measured) {
        measure_key_to_pixels(x, last.area, f.key_to_pixels);
    }
    stop(last.pid);
    if (g.keys_measured) {
        measure_key_to_sound(x, g, display, f.key_to_sound);
    }
    return f;
}

// Xvfb on a display of its own, like the tests': its number comes back on a pipe.
pid_t start_xvfb(std::string& display)
{
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    const pid_t server = fork();
    if (server == 0) {
        close(ready[0]);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ready[0]);
    display = ":" + number;
    return number.empty() ? -1 : server;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string zaldor = argc > 1 ? argv[1] : (std::filesystem::path(program_folder()) / "zaldor").string();
    const std::string peer = argc > 2 ? argv[2] : "/usr/games/ltris";
    if (access(zaldor.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_window_figures: no game at %s\n", zaldor.c_str());
        return 2;
    }
    std::string display;
    const pid_t server = start_xvfb(display);
    if (server < 0) {
        std::fprintf(stderr, "bench_window_figures: Xvfb did not start (apt-get install xvfb)\n");
        return 2;
    }
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        stop(server);
        return 2;
    }
    XSetErrorHandler(ignore_x_errors);

    char home[] = "/tmp/bench-home-XXXXXX";
    const bool have_home = mkdtemp(home) != nullptr;
    std::vector<Game> games{{"ZALDOR", {zaldor, "--defaults"}, {}, true}};
    if (access(peer.c_str(), X_OK) == 0 && have_home) {
        games.push_back(
            {"peer (" + peer.substr(peer.rfind('/') + 1) + ")", {peer}, {std::string("HOME=") + home}, false});
    } else {
        std::printf("(the peer %s is not installed: apt-get install ltris)\n", peer.c_str());
    }
    std::vector<Figures> figures;
    for (const Game& g : games) {
        figures.push_back(measure(x, g, display));
    }
    XCloseDisplay(x);
    stop(server);
    if (have_home) {
        std::system((std::string("rm -rf '") + home + "'").c_str());
    }

    auto row = [&](const char* label, auto cell) {
        std::printf("| %-36s |", label);
        for (const Figures& f : figures) {
            std::printf(" %-28s |", cell(f).c_str());
        }
        std::printf("\n");
    };
    auto number = [](const char* format, double v) {
        char s[64];
        std::snprintf(s, sizeof s, format, v);
        return std::string(s);
    };
    std::printf("| %-36s |", "figure");
    for (const Game& g : games) {
        std::printf(" %-28s |", g.name.c_str());
    }
    std::printf("\n");
    row("windows mapped at start-up", [&](const Figures& f) { return std::to_string(f.windows_mapped); });
    row("launch to first non-black pixel", [](const Figures& f) { return f.first_pixel.text(" ms"); });
    row("peak memory (VmHWM) at the title", [&](const Figures& f) { return number("%.1f MB", f.peak_mb); });
    row("CPU in play, no keys", [&](const Figures& f) { return number("%.2f%% of a core", f.play.cpu_percent); });
    row("CPU at the menu", [&](const Figures& f) { return number("%.2f%% of a core", f.menu.cpu_percent); });
    row("wake-ups per second in play", [&](const Figures& f) { return number("%.0f", f.play.wakeups_per_second); });
    row("key press to changed pixels", [](const Figures& f) { return f.key_to_pixels.text(" ms"); });
    row("key press to sound", [](const Figures& f) { return f.key_to_sound.text(" ms"); });
    return 0;
}
