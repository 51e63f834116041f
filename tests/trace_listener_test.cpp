// A listener to the trace hears the events the trace file gets, with or without a file: the browser page follows the game by it.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "game/program.h"
#include "platform/trace.h"
#include "platform/trace_control.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"

namespace {

std::vector<std::string> heard;

// Each event as the trace file writes it.
void hear(int64_t t, const char* ev, const char* fields)
{
    char line[1024];
    std::snprintf(line, sizeof line, "{\"t\":%" PRId64 ",\"ev\":\"%s\"%s}", t, ev, fields);
    heard.push_back(line);
}

}

TEST(TraceListener, HearsWhatTheTraceFileGetsWithOrWithoutOne)
{
    DataFolder data;
    // The menu, the stage card, a piece sent down to land, and the next.
    write_file(data / "keys", "seed 4242\n1500 space\n2500 x\n4000 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n");
    const std::vector<std::string> run = {"--headless", "--keys", data / "keys", "--until", "9000"};

    std::vector<std::string> with_file = run;
    with_file.insert(with_file.end(), {"--trace", data / "trace"});
    listen_to_trace(hear);
    ASSERT_EQ(run_in_process(with_file, program_main).status, 0);
    const std::vector<std::string> written = lines_of(read_file(data / "trace"));
    EXPECT_EQ(heard, written);
    ASSERT_GE(written.size(), 3u);
    EXPECT_NE(written[2].find("\"ev\":\"piece\""), std::string::npos) << written[2];

    heard.clear();
    ASSERT_EQ(run_in_process(run, program_main).status, 0);
    EXPECT_EQ(heard, written);

    stop_listening_to_trace(hear);
    heard.clear();
    EXPECT_FALSE(tracing());
    ASSERT_EQ(run_in_process(run, program_main).status, 0);
    EXPECT_TRUE(heard.empty());
}
