// Reading the event trace back: each line a flat JSON object of integers, strings and one list of integers.
#pragma once
#include <map>
#include <string>
#include <vector>

struct TraceEvent {
    std::map<std::string, std::string> fields; // raw text; strings without their quotes
    std::string line;

    std::string kind() const
    {
        return text("ev");
    }
    long long t() const
    {
        return number("t");
    }
    bool has(const std::string& field) const
    {
        return fields.count(field) != 0;
    }
    // A missing field fails the test and gives -999999.
    long long number(const std::string& field) const;
    // A missing field gives "".
    std::string text(const std::string& field) const;
    // A list such as "keys": [1,2,3].
    std::vector<long long> list(const std::string& field) const;
};

// False when the line is not such an object.
bool parse_trace_line(const std::string& line, TraceEvent& event);

// Every event of a trace's text; a malformed line fails the test.
std::vector<TraceEvent> parse_trace(const std::string& text);
std::vector<TraceEvent> read_trace(const std::string& path);

std::vector<TraceEvent> events_of_kind(const std::vector<TraceEvent>& events, const std::string& kind);
