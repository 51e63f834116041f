// Who hears the trace's events: the run's trace file, and a device that follows where the game is. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// Gets each event as trace_event writes it: game time, kind, and the fields
// (empty or starting with a comma).
using TraceListener = void (*)(int64_t t, const char* ev, const char* fields);

// While any listener is set the game builds its events; each hears them in
// the order it started listening.
void listen_to_trace(TraceListener listener);
void stop_listening_to_trace(TraceListener listener);
