// The event trace of a run: the events of the game, built only while someone listens (the trace file, the page).
#pragma once

bool tracing();

// One event at the current game time. fields is empty or starts with a
// comma and holds the event's fields in order, as JSON members: the trace
// file writes {"t":<game time>,"ev":"<ev>"<fields>}.
void trace_event(const char* ev, const char* fields);
