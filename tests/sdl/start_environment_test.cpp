// The environment SDL starts in: the input method in the C locale, the session bus given up only where none can be had, the compose table kept in
// a private cache of the player's, and dead keys composing in the window while it is kept and read back.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sdl/start_environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/xvfb.h"

namespace {

// Sets or clears several environment variables for its life, then puts them back.
class ScopedVariables {
public:
    ~ScopedVariables()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }
    void set(const char* name, const char* value)
    {
        const char* before = std::getenv(name);
        saved_.emplace_back(name, before != nullptr ? std::optional<std::string>(before) : std::nullopt);
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Who a player is: the tests' own user, or nobody when they run as root,
// since libX11 keeps no compose cache for root.
constexpr uid_t NOBODY = 65534;
bool as_root()
{
    return geteuid() == 0;
}

// In a child process: becomes the player (whose home is given to them) and
// runs the body; its return is the child's exit status.
int as_player(const std::string& home, const std::function<int()>& body)
{
    if (as_root()) {
        std::filesystem::permissions(home, std::filesystem::perms::owner_all);
        if (chown(home.c_str(), NOBODY, NOBODY) != 0) {
            return 124;
        }
    }
    const pid_t child = fork();
    if (child == 0) {
        if (as_root() && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
            _exit(124);
        }
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CACHE_HOME");
        unsetenv("XCOMPOSECACHE");
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

}

// libdbus finds a session bus by its address, the user's own bus socket, or
// dbus-launch; only where all three are missing is SDL told there is none,
// and only while it starts.
TEST(StartEnvironment, SessionBusGivenUpOnlyWhereNoneCanBeHad)
{
    if (access("/usr/bin/dbus-launch", X_OK) == 0) {
        GTEST_SKIP() << "dbus-launch is installed, so a session bus can always be had";
    }
    TempFolder f;
    std::filesystem::create_directories(f / "empty");
    std::filesystem::create_directories(f / "launcher");
    write_file(f / "launcher/dbus-launch", "#!/bin/sh\n");
    std::filesystem::permissions(f / "launcher/dbus-launch", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(f / "runtime");
    write_file(f / "runtime/bus", "");
    const std::string empty = f / "empty";
    const std::string launcher = f / "launcher";
    const std::string runtime = f / "runtime";
    struct Case {
        const char* address;
        const char* runtime_dir;
        const char* path;
        bool unreachable;
    };
    const Case cases[] = {
        {nullptr, nullptr, empty.c_str(), true},
        {nullptr, empty.c_str(), empty.c_str(), true},
        {"unix:path=/run/user/bus", nullptr, empty.c_str(), false},
        {nullptr, runtime.c_str(), empty.c_str(), false},
        {nullptr, nullptr, launcher.c_str(), false},
    };
    for (const Case& c : cases) {
        ScopedVariables env;
        env.set("DBUS_SESSION_BUS_ADDRESS", c.address);
        env.set("XDG_RUNTIME_DIR", c.runtime_dir);
        env.set("PATH", c.path);
        const std::string row = std::string(c.address != nullptr ? "address" : "no address") +
            (c.runtime_dir == runtime.c_str() ? ", a user bus" : "") + ", PATH " + c.path;
        EXPECT_EQ(session_bus_unreachable(), c.unreachable) << row;
        {
            StartEnvironment start;
            const char* seen = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            EXPECT_STREQ(seen, c.unreachable ? "disabled:" : c.address) << row;
        }
        EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), c.address) << "not put back: " << row;
    }
}

// The input method opens in the C locale whatever the player's, and only
// while SDL starts: the player's own setting is put back after.
TEST(StartEnvironment, InputMethodLocaleOnlyWhileSdlStarts)
{
    for (const char* players : {static_cast<const char*>(nullptr), "fr_FR.UTF-8"}) {
        ScopedVariables env;
        env.set("LC_ALL", players);
        {
            StartEnvironment start;
            EXPECT_STREQ(std::getenv("LC_ALL"), "C");
        }
        EXPECT_STREQ(std::getenv("LC_ALL"), players) << "not put back";
    }
}

// The cache folder is the player's, under their cache home, for them alone;
// none is offered where libX11 has a cache already or keeps none.
TEST(StartEnvironment, ComposeCacheFolderIsThePlayersAndPrivate)
{
    if (std::filesystem::is_directory("/var/cache/libx11/compose")) {
        GTEST_SKIP() << "the system keeps a compose cache of its own";
    }
    if (as_root()) {
        EXPECT_EQ(compose_cache_folder(), "") << "libX11 keeps no cache for root";
    }
    TempFolder home;
    const int status = as_player(home.path(), [&] {
        const std::string folder = compose_cache_folder();
        struct stat s;
        if (folder != home / ".cache/zaldor/compose" || stat(folder.c_str(), &s) != 0 || (s.st_mode & 0777) != 0700) {
            return 1;
        }
        setenv("XDG_CACHE_HOME", (home / "xdg").c_str(), 1);
        if (compose_cache_folder() != home / "xdg/zaldor/compose") {
            return 2;
        }
        setenv("XCOMPOSECACHE", folder.c_str(), 1);
        if (!compose_cache_folder().empty()) {
            return 3;
        }
        unsetenv("XCOMPOSECACHE");
        mkdir((home / ".compose-cache").c_str(), 0700);
        if (!compose_cache_folder().empty()) {
            return 4;
        }
        // Put back as it was once SDL has started.
        rmdir((home / ".compose-cache").c_str());
        {
            StartEnvironment start;
            if (std::getenv("XCOMPOSECACHE") == nullptr) {
                return 5;
            }
        }
        return std::getenv("XCOMPOSECACHE") == nullptr ? 0 : 6;
    });
    EXPECT_EQ(status, 0) << "1: not the private folder under the cache home, 2: XDG_CACHE_HOME not followed, "
                            "3: offered over the player's XCOMPOSECACHE, 4: offered over ~/.compose-cache, "
                            "5/6: not set while SDL starts or not put back, 124: could not become the player";
}

namespace {

class DeadKeys : public XvfbTest { };

// The game's window goes when it quits, maybe before a key's release is sent.
int ignore_x_errors(Display*, XErrorEvent*)
{
    return 0;
}

// The keys the recording has, in order, stamps and header lines left out.
std::vector<std::string> recorded_keys(const std::string& recording)
{
    std::vector<std::string> keys;
    for (const std::string& line : lines_of(read_file(recording))) {
        if (line.empty() || line[0] < '0' || line[0] > '9') {
            continue;
        }
        size_t at = line.find(' ');
        while (at != std::string::npos) {
            const size_t next = line.find(' ', at + 1);
            keys.push_back(line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next;
        }
    }
    return keys;
}

// The top-level window named ZALDOR, 0 while there is none.
Window game_window(Display* x)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; i++) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(x, children[i], &name) != 0 && name != nullptr) {
            if (std::strcmp(name, "ZALDOR") == 0 && XGetWindowAttributes(x, children[i], &a) != 0 &&
                a.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

// Gives a dead key a key of its own: one the server's keyboard leaves unused.
KeyCode key_for(Display* x, KeySym sym)
{
    int first = 0;
    int last = 0;
    XDisplayKeycodes(x, &first, &last);
    for (int code = last; code >= first; code--) {
        int per_key = 0;
        KeySym* syms = XGetKeyboardMapping(x, static_cast<KeyCode>(code), 1, &per_key);
        bool unused = true;
        for (int i = 0; i < per_key; i++) {
            unused = unused && syms[i] == NoSymbol;
        }
        XFree(syms);
        if (unused) {
            XChangeKeyboardMapping(x, code, 1, &sym, 1);
            XSync(x, False);
            return static_cast<KeyCode>(code);
        }
    }
    return 0;
}

void type_key(Display* x, Window w, KeyCode code)
{
    for (int type : {KeyPress, KeyRelease}) {
        XEvent ev{};
        ev.xkey.type = type;
        ev.xkey.display = x;
        ev.xkey.window = w;
        ev.xkey.root = DefaultRootWindow(x);
        ev.xkey.same_screen = True;
        ev.xkey.keycode = code;
        XSendEvent(x, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev);
    }
    XFlush(x);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}

// A player's dead keys compose as the locale's table says, at the title:
// acute and e, circumflex and a give the code page's é and â. The first start
// reads the table and keeps it in the player's cache; the next reads it back
// from there, unchanged, and the keys compose the same.
TEST_F(DeadKeys, ComposeWhileTheTableIsKeptAndReadBack)
{
    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    const XErrorHandler previous_handler = XSetErrorHandler(ignore_x_errors);
    const KeyCode acute = key_for(x, XK_dead_acute);
    const KeyCode circumflex = key_for(x, XK_dead_circumflex);
    ASSERT_NE(acute, 0);
    ASSERT_NE(circumflex, 0);
    // The game and its data where the player may read them.
    TempFolder home;
    std::filesystem::create_directories(home / "game/bin");
    std::filesystem::create_directories(home / "game/share/zaldor");
    const std::string binary = home / "game/bin/zaldor";
    std::filesystem::copy_file(ZALDOR_BINARY, binary);
    for (const char* f : {"evgraph.dat", "levels.dat"}) {
        std::filesystem::copy_file(std::filesystem::path(ZALDOR_DATA_DIR) / f,
                                   home / ("game/share/zaldor/" + std::string(f)));
    }
    if (as_root()) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(home.path())) {
            ASSERT_EQ(chown(e.path().c_str(), NOBODY, NOBODY), 0);
        }
    }
    const std::string cache = home / ".cache/zaldor/compose";
    struct stat kept { };
    for (int start = 0; start < 2; start++) {
        const std::string recording = home / ("recording" + std::to_string(start));
        std::thread keys([&] {
            Window w = 0;
            for (int i = 0; i < 200 && w == 0; i++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                w = game_window(x);
            }
            if (w == 0) {
                return;
            }
            // The title is drawn and the menu waits for a key.
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            for (KeyCode code :
                 {acute, XKeysymToKeycode(x, XK_e), circumflex, XKeysymToKeycode(x, XK_a), XKeysymToKeycode(x, XK_q)}) {
                type_key(x, w, code);
            }
        });
        const int status = as_player(home.path(), [&] {
            const int null_fd = open("/dev/null", O_WRONLY);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            alarm(30);
            execl(binary.c_str(), binary.c_str(), "--defaults", "--record", recording.c_str(),
                  static_cast<char*>(nullptr));
            return 127;
        });
        keys.join();
        EXPECT_EQ(status, 0) << "start " << start;
        const std::vector<std::string> expected{"0x82", "0x83", "q"};
        EXPECT_EQ(recorded_keys(recording), expected) << "start " << start << ": acute and e, circumflex and a, q:\n"
                                                      << read_file(recording);
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(cache)) {
            files.push_back(e.path());
        }
        ASSERT_EQ(files.size(), 1u) << "start " << start << ": the table was not kept in " << cache;
        struct stat now { };
        ASSERT_EQ(stat(files[0].c_str(), &now), 0);
        if (start == 1) {
            EXPECT_EQ(now.st_ino, kept.st_ino) << "the kept table was made again, not read back";
            EXPECT_EQ(now.st_mtime, kept.st_mtime) << "the kept table was made again, not read back";
        }
        kept = now;
    }
    XSetErrorHandler(previous_handler);
    XCloseDisplay(x);
}
