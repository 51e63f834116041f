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
    write_trace_event(game_time(), ev, fields);
    if (listener != nullptr) {
        listener(game_time(), ev, fields);
    }
}
