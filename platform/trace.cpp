// The event trace: one JSON object a line, stamped with game time.
#include "platform/trace.h"

#include "platform/clock.h"
#include "platform/harness/trace_file.h"

bool tracing()
{
    return trace_file_open();
}

void trace_event(const char* ev, const char* fields)
{
    write_trace_event(game_time(), ev, fields);
}
