// The event trace of a run (JSON Lines), written only when asked for.
#pragma once

bool tracing();

// Writes one event: {"t":<game time>,"ev":"<ev>"<fields>}. fields is empty or
// starts with a comma and holds the event's fields in order.
void trace_event(const char* ev, const char* fields);
