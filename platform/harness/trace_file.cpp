// The trace file, buffered: long runs write many events, and a large buffer keeps that off the clock.
#include "platform/harness/trace_file.h"

#include <cinttypes>
#include <cstdio>

namespace {

FILE* file = nullptr;

}

bool open_trace_file(const char* path)
{
    file = fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    setvbuf(file, nullptr, _IOFBF, 1 << 16);
    return true;
}

void write_trace_event(int64_t t, const char* ev, const char* fields)
{
    if (file != nullptr) {
        fprintf(file, "{\"t\":%" PRId64 ",\"ev\":\"%s\"%s}\n", t, ev, fields);
    }
}

bool close_trace_file()
{
    if (file == nullptr) {
        return true;
    }
    bool ok = !ferror(file);
    ok = fclose(file) == 0 && ok;
    file = nullptr;
    return ok;
}
