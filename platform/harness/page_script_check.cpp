// The page's look at a key script before it replays one, read as the harness reads every script; the browser program only.
//
// The page calls these through the module's exported functions, so no
// device reaches up into the harness for them.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/harness/key_script.h"

namespace {

std::string script_error;

}

// Reads the key script the page wrote at path as a replay reads one, before
// the page starts the replay: the number of its key lines, or -1 when it
// cannot be read or a line is bad (web_script_error() then says why).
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
