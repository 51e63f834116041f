// Who hears the trace's events besides the trace file: a device may listen to follow where the game is.
// Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

// Gets each event as trace_event writes it: game time, kind, and the fields
// (empty or starting with a comma).
using TraceListener = void (*)(int64_t t, const char* ev, const char* fields);

// While a listener is set the game builds its events, with or without a
// trace file; nullptr stops listening.
void listen_to_trace(TraceListener listener);
