// --trace: the file the event trace goes to, one JSON object a line.
#pragma once
#include <cstdint>

// False when the file cannot be created.
bool open_trace_file(const char* path);
// Writes {"t":<t>,"ev":"<ev>"<fields>} and a newline: the run listens to the trace with it.
void write_trace_event(int64_t t, const char* ev, const char* fields);
// False when writing failed. A no-op without a trace file.
bool close_trace_file();
