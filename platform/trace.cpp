// The event trace: one JSON object a line, stamped with game time, and a listener that may hear the same events.
#include "platform/trace.h"

#include "platform/clock.h"
#include "platform/harness/trace_file.h"
#include "platform/trace_control.h"

namespace {

TraceListener listener = nullptr;

}

void listen_to_trace(TraceListener l)
{
    listener = l;
}

bool tracing()
{
    return trace_file_open() || listener != nullptr;
}

void trace_event(const char* ev, const char* fields)
{
    const int64_t t = game_time();
    write_trace_event(t, ev, fields);
    if (listener != nullptr) {
        listener(t, ev, fields);
    }
}
