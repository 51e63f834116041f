// The event trace: events stamped with game time, built only while someone listens, and told to every listener.
#include "platform/trace.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/trace_control.h"

namespace {

std::vector<TraceListener> listeners;

}

void listen_to_trace(TraceListener listener)
{
    listeners.push_back(listener);
}

void stop_listening_to_trace(TraceListener listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

bool tracing()
{
    return !listeners.empty();
}

void trace_event(const char* ev, const char* fields)
{
    const int64_t t = game_time();
    for (TraceListener listener : listeners) {
        listener(t, ev, fields);
    }
}
