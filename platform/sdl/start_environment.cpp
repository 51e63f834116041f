// What the libraries under SDL read from the environment while SDL starts: the input method's locale, a compose cache folder, and no session bus where none can be had.
#include "platform/sdl/start_environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace {

bool is_folder(const std::string& path)
{
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// Makes the folder and its missing parents, for the owner alone: libX11
// keeps no cache in a folder others may write to.
bool make_private_folder(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!is_folder(part) && mkdir(part.c_str(), 0700) != 0 && !is_folder(part)) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

// libdbus runs dbus-launch from its own folder, then by the PATH.
bool dbus_launch_installed()
{
    if (access("/usr/bin/dbus-launch", X_OK) == 0) {
        return true;
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/bin:/usr/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (access(((folder.empty() ? "." : folder) + "/dbus-launch").c_str(), X_OK) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

}

std::string compose_cache_folder()
{
    // libX11 keeps no cache for root or a program running as someone else.
    if (std::getenv("XCOMPOSECACHE") != nullptr || geteuid() == 0 || getuid() != geteuid() || getgid() != getegid()) {
        return "";
    }
    // The system's cache and the player's own are found without being named.
    const char* home = std::getenv("HOME");
    const bool have_home = home != nullptr && home[0] == '/';
    if (is_folder("/var/cache/libx11/compose") || (have_home && is_folder(std::string(home) + "/.compose-cache"))) {
        return "";
    }
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string folder;
    if (cache != nullptr && cache[0] == '/') {
        folder = std::string(cache) + "/zaldor/compose";
    } else if (have_home) {
        folder = std::string(home) + "/.cache/zaldor/compose";
    } else {
        return "";
    }
    return make_private_folder(folder) ? folder : "";
}

bool session_bus_unreachable()
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
        return false;
    }
    // The user's own bus, found where the session keeps its sockets.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat s;
    if (runtime != nullptr && runtime[0] != 0 && stat((std::string(runtime) + "/bus").c_str(), &s) == 0) {
        return false;
    }
    return !dbus_launch_installed();
}

StartEnvironment::StartEnvironment()
{
    set(INPUT_METHOD_LOCALE_VARIABLE, INPUT_METHOD_LOCALE);
    const std::string cache = compose_cache_folder();
    if (!cache.empty()) {
        set("XCOMPOSECACHE", cache);
    }
    // An address libdbus cannot use: it gives up at once.
    if (session_bus_unreachable()) {
        set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
}

StartEnvironment::~StartEnvironment()
{
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            unsetenv(it->first.c_str());
        }
    }
}

void StartEnvironment::set(const char* name, const std::string& value)
{
    const char* before = std::getenv(name);
    std::optional<std::string> saved = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    if (setenv(name, value.c_str(), 1) == 0) {
        saved_.emplace_back(name, std::move(saved));
    }
}
