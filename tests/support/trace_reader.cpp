// The one trace reader of the tests.
#include "tests/support/trace_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/fixtures.h"

// A missing field records a non-fatal test failure and returns -999999. A present field is read
// base 10, so text that is not a number gives 0.
long long TraceEvent::number(const std::string& field) const
{
    auto i = fields.find(field);
    EXPECT_NE(i, fields.end()) << "no field " << field << " in " << line;
    return i == fields.end() ? -999999 : std::strtoll(i->second.c_str(), nullptr, 10);
}

std::string TraceEvent::text(const std::string& field) const
{
    auto i = fields.find(field);
    return i == fields.end() ? "" : i->second;
}

// The parse starts after '[' and then after each ','. For "[1,2,3]", 1 ends at a comma, 2 does
// too, and 3 ends at ']' where no later comma is found. "[]" and a missing field give an empty
// list.
std::vector<long long> TraceEvent::list(const std::string& field) const
{
    std::vector<long long> values;
    const std::string raw = text(field);
    size_t i = raw.find('[');
    while (i != std::string::npos && i + 1 < raw.size() && raw[i + 1] != ']') {
        char* end = nullptr;
        values.push_back(std::strtoll(raw.c_str() + i + 1, &end, 10));
        i = raw.find(',', static_cast<size_t>(end - raw.c_str()));
    }
    return values;
}

// The line is scanned by hand, with no escapes: a string ends at the next quote. A repeated name
// keeps its last value. fields is cleared first, so one event can be reused.
bool parse_trace_line(const std::string& line, TraceEvent& event)
{
    event.fields.clear();
    event.line = line;
    const std::string& l = line;
    size_t i = 0;
    auto skip_blanks = [&] {
        while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) {
            i++;
        }
    };
    skip_blanks();
    if (i >= l.size() || l[i] != '{') {
        return false;
    }
    i++;
    for (;;) {
        skip_blanks();
        if (i < l.size() && l[i] == '}') {
            i++;
            break;
        }
        if (i >= l.size() || l[i] != '"') {
            return false;
        }
        const size_t name_end = l.find('"', i + 1);
        if (name_end == std::string::npos) {
            return false;
        }
        const std::string name = l.substr(i + 1, name_end - i - 1);
        i = name_end + 1;
        skip_blanks();
        if (i >= l.size() || l[i] != ':') {
            return false;
        }
        i++;
        skip_blanks();
        if (i >= l.size()) {
            return false;
        }
        std::string value;
        if (l[i] == '"') {
            const size_t close = l.find('"', i + 1);
            if (close == std::string::npos) {
                return false;
            }
            value = l.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (l[i] == '[') {
            const size_t close = l.find(']', i);
            if (close == std::string::npos) {
                return false;
            }
            value = l.substr(i, close - i + 1);
            i = close + 1;
        } else {
            // A number is an optional minus and digits. A lone "-" is rejected, and "1.5" stops at
            // '.' and then fails the separator check below.
            const size_t start = i;
            if (l[i] == '-') {
                i++;
            }
            while (i < l.size() && l[i] >= '0' && l[i] <= '9') {
                i++;
            }
            if (i == start || (i == start + 1 && l[start] == '-')) {
                return false;
            }
            value = l.substr(start, i - start);
        }
        event.fields[name] = value;
        skip_blanks();
        // After each value comes a comma or '}'. Because '}' is tested at the top of the loop,
        // "{}" and a trailing comma before '}' are both accepted.
        if (i < l.size() && l[i] == ',') {
            i++;
        } else if (i >= l.size() || l[i] != '}') {
            return false;
        }
    }
    skip_blanks();
    // Only blanks may follow the closing brace.
    return i == l.size();
}

// Blank lines are skipped. A malformed line still adds an event, holding the fields parsed before
// the failure and its full line.
std::vector<TraceEvent> parse_trace(const std::string& text)
{
    std::vector<TraceEvent> events;
    for (const std::string& line : lines_of(text)) {
        if (line.empty()) {
            continue;
        }
        TraceEvent e;
        EXPECT_TRUE(parse_trace_line(line, e)) << "a malformed trace line: " << line;
        events.push_back(e);
    }
    return events;
}

std::vector<TraceEvent> read_trace(const std::string& path)
{
    return parse_trace(read_file(path));
}

// Matching events are copied in trace order, matched on their "ev" text.
std::vector<TraceEvent> events_of_kind(const std::vector<TraceEvent>& events, const std::string& kind)
{
    std::vector<TraceEvent> selected;
    for (const TraceEvent& e : events) {
        if (e.kind() == kind) {
            selected.push_back(e);
        }
    }
    return selected;
}
