// What the libraries under SDL read from the environment while SDL starts, set so the first picture waits for nothing done in vain. Private to the platform: the game never includes it.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The input method opens in the locale these name while SDL starts: see below.
constexpr const char* INPUT_METHOD_LOCALE_VARIABLE = "LC_ALL";
constexpr const char* INPUT_METHOD_LOCALE = "C";

// Sets, for its own life, what SDL's start should see; the variables are
// put back as they were afterwards, so nothing else ever sees them.
// - The X input method's locale: SDL opens the method in the locale the
//   environment names, and a UTF-8 locale's compose table is nearly six
//   thousand lines that libX11 reads before the window opens. The game
//   reads its keys as code page 437 bytes, whose accented letters are all
//   Latin-1, and the C locale's table composes every one of them from
//   dead keys in a tenth of the lines; keys that give a letter by
//   themselves give it in any locale.
// - The X input method's compose table: the locale's is a text file of
//   thousands of lines that libX11 reads at every start unless it may keep
//   what it read in a cache folder. Without a folder of the player's own,
//   the game's cache folder is offered (libX11 keeps no cache for root).
// - The session bus: where the environment names none, the user has no bus
//   of their own and no dbus-launch is installed to start one, libdbus would
//   fork the program only to fail; SDL is told there is none.
class StartEnvironment {
public:
    StartEnvironment();
    ~StartEnvironment();

    StartEnvironment(const StartEnvironment&) = delete;
    StartEnvironment& operator=(const StartEnvironment&) = delete;

private:
    void set(const char* name, const std::string& value);

    // Each variable set, with its value before; none: it was not set.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The folder offered for the compose cache, or empty when libX11 has one
// already or would keep none. Created (owner only) when it is offered.
std::string compose_cache_folder();

// True when libdbus could find no session bus and would try to start one
// with a dbus-launch that is not installed.
bool session_bus_unreachable();
