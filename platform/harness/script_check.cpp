// The page's look at a key script before it replays it: read as a replay reads one, by the harness's own reader.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/harness/key_script.h"

namespace {

std::string script_error;

}

// The page's script calls these by name (the browser build exports them):
// the number of key lines of the script at path, or -1 when it cannot be
// read or a line is bad, and then why.
extern "C" int web_check_script(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        script_error = std::strerror(errno);
        return -1;
    }
    KeyScript script;
    const bool ok = read_key_script(f, script, script_error);
    std::fclose(f);
    return ok ? static_cast<int>(script.stamps.size()) : -1;
}

extern "C" const char* web_script_error()
{
    return script_error.c_str();
}
