// Key scripts: what a script reads as, the bad lines refused with their numbers, key names both ways.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/harness/key_script.h"
#include "platform/key_names.h"

namespace {

// Outcome of one read_key_script call: on failure ok is false and error holds the message; the
// tests read script only when ok is true.
struct ParsedScript {
    bool ok;
    KeyScript script;
    std::string error;
};

// Writes the text to an anonymous temporary file and rewinds it, so the reader sees exactly these
// bytes from the start; without the rewind it would begin at the end and find nothing.
ParsedScript parse(const std::string& text)
{
    ParsedScript r;
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    r.ok = read_key_script(f, r.script, r.error);
    fclose(f);
    return r;
}

// The stamp of every byte, one per byte, to compare against a plain list.
std::vector<int64_t> stamp_of_each_byte(const KeyScript& script)
{
    std::vector<int64_t> stamps;
    // Index into line_ends and stamps, which run in step: entry k covers the bytes up to, but not
    // including, line_ends[k].
    size_t line = 0;
    for (size_t i = 0; i < script.bytes.size(); i++) {
        // A while rather than an if, so entries that add no bytes are passed over; with line_ends
        // {1, 5} and stamps {0, 1500}, byte 0 gets 0 and bytes 1 to 4 get 1500.
        while (i >= script.line_ends[line]) {
            line++;
        }
        stamps.push_back(script.stamps[line]);
    }
    return stamps;
}

}

TEST(KeyScript, ReadsStampsAndKeys)
{
    // Blank lines, comment lines, CR LF endings and tabs around tokens are all accepted; only the
    // key lines add bytes.
    ParsedScript r = parse("# a demo\n"
                           "seed 4242\r\n"
                           "\n"
                           "   # indented comment\n"
                           "\t0 space\t\n"
                           "+1500 4 4 K k\n"
                           "2600\tleft  left\r\n"
                           "2600 0x00 0x4B enter esc tab backspace f1 f10 f11 f12\n"
                           "+0 ~ !\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.script.seed, 4242);
    // A single character is its own byte, a name such as enter or esc gives one byte, and left or
    // f1 to f12 give two: 0 and then a scan code, as 0x00 0x4B spells out.
    std::vector<uint8_t> bytes = {32, '4', '4', 75, 107, 0,  75, 0,   75, 0,   0x4B, 13, 27,
                                  9,  8,   0,   59, 0,   68, 0,  133, 0,  134, '~',  '!'};
    // One stamp per byte, 25 in all: 1 for space, 4 each for the +1500 and left lines, 14 for the
    // long 2600 line and 2 for the +0 line, which keeps 2600.
    std::vector<int64_t> stamps = {0, 1500, 1500, 1500, 1500, 2600, 2600, 2600, 2600};
    stamps.insert(stamps.end(), 14, 2600);
    stamps.insert(stamps.end(), 2, 2600);
    EXPECT_EQ(r.script.bytes, bytes);
    EXPECT_EQ(stamp_of_each_byte(r.script), stamps);
}

TEST(KeyScript, EmptyAndSeedlessScripts)
{
    ParsedScript empty = parse("");
    ASSERT_TRUE(empty.ok);
    // With no seed line the seed reads as -1.
    EXPECT_EQ(empty.script.seed, -1);
    EXPECT_TRUE(empty.script.bytes.empty());

    // +N on the first key line counts from 0; a last line may lack its newline.
    ParsedScript r = parse("+250 a\n+0 b");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.script.seed, -1);
    EXPECT_EQ(stamp_of_each_byte(r.script), (std::vector<int64_t>{250, 250}));
}

TEST(KeyScript, BadLinesNameTheirNumber)
{
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"100\n", 1},           // a time with no keys
        {"100 a\n\n99 b\n", 3}, // stamps going back
        {"100 a\n+5 b\n104 c\n", 3},
        {"0 a\nseed 5\n", 2},         // seed after a key line
        {"seed 1\n# x\nseed 1\n", 3}, // a second seed
        {"seed 65536\n", 1},
        {"seed\n", 1},
        {"seed 12 13\n", 1},
        {"seed -1\n", 1},
        {"0 Space\n", 1}, // names are lower case only
        {"0 UP\n", 1},
        {"0 #\n", 1}, // # inside a line is a bad key
        {"0 a #comment\n", 1},
        {"0 0x4\n", 1},
        {"0 0x4g\n", 1},
        {"0 0x041\n", 1},
        {"0 0X41\n", 1},
        {"0 ab\n", 1},
        {"0 f13\n", 1},
        {"0 \xc3\xb1\n", 1},
        {"-5 a\n", 1},
        {"+ a\n", 1},
        {"1e3 a\n", 1},
        {"a 100\n", 1},
        {"99999999999999999999 a\n", 1},
        // header lines: once each, before the first key line, in range
        {"0 a\nrecords 1 2\n", 2},
        {"records 1 2\nrecords 1 2\n", 2},
        {"records 4294967296 0\n", 1},
        {"records 0 65536\n", 1},
        {"records 5\n", 1},
        {"keys 1 2 3 4 5 6 7\n", 1},
        {"keys 1 2 3 4 5 6 7 256\n", 1},
        {"keys 1 2 3 4 5 6 7 8\n5 a\nkeys 1 2 3 4 5 6 7 8\n", 3},
        {"level 0\n", 1},
        {"level 256\n", 1},
        {"level 3\nlevel 3\n", 2},
        {"sound on\n", 1},
        {"sound off\nsound off\n", 2},
        {"sound\n", 1},
        {"5 a\nsound off\n", 2},
    };
    for (const Case& c : cases) {
        ParsedScript r = parse(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        // rfind with position 0 can only match at the start, so the error must begin with "line
        // N:".
        EXPECT_EQ(r.error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << c.text << " -> " << r.error;
        // An error message is a single line.
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(KeyScript, HeaderLinesSayWhatTheRunStartsFrom)
{
    ParsedScript plain = parse("seed 3\n0 a\n");
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_FALSE(plain.script.has_records);
    EXPECT_FALSE(plain.script.has_keys);
    EXPECT_EQ(plain.script.level, 0);
    EXPECT_FALSE(plain.script.sound_off);

    // In any order, before the first key line, each at its extremes.
    ParsedScript r = parse("sound off\n"
                           "level 255\n"
                           "keys 0 255 72 75 77 80 q 8\n");
    // In a keys line every value is a number from 0 to 255, so the name q makes the whole script
    // fail.
    EXPECT_FALSE(r.ok) << "a key byte is a number, not a name";
    // Header lines may come in any order before the first key line; the tab before keys and the
    // blank after it are accepted.
    r = parse("sound off\n"
              "level 255\n"
              "\tkeys 0 255 72 75 77 80 113 56 \n"
              "seed 9\n"
              "records 4294967295 65535\n"
              "10 a\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.script.seed, 9);
    EXPECT_TRUE(r.script.has_records);
    EXPECT_EQ(r.script.maxscore, 4294967295u);
    EXPECT_EQ(r.script.maxlines, 65535);
    ASSERT_TRUE(r.script.has_keys);
    EXPECT_EQ(std::vector<uint8_t>(r.script.keys, r.script.keys + 8),
              (std::vector<uint8_t>{0, 255, 72, 75, 77, 80, 113, 56}));
    EXPECT_EQ(r.script.level, 255);
    EXPECT_TRUE(r.script.sound_off);
    EXPECT_EQ(r.script.bytes, (std::vector<uint8_t>{'a'}));
}

TEST(KeyScript, OverlongLineRefusedWithoutReadingItAll)
{
    std::string text = "0 a\n1 " + std::string(1 << 20, 'b') + "\n2 c\n";
    ParsedScript r = parse(text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("line 2:", 0), 0u) << r.error;

    // The longest line allowed still reads.
    std::string longest = "5";
    // Builds "5 x x ..." as long as the limit allows: each step adds two characters and one key,
    // so the key count is (length - 1) / 2; "5 x x" gives 2.
    while (longest.size() + 2 <= MAX_SCRIPT_LINE) {
        longest += " x";
    }
    // The CR LF ending is added on top of the longest allowed text, and the line is still
    // accepted.
    ParsedScript accepted = parse(longest + "\r\n");
    ASSERT_TRUE(accepted.ok) << accepted.error;
    EXPECT_EQ(accepted.script.bytes.size(), (longest.size() - 1) / 2);
}

TEST(KeyScript, EveryByteHasANameThatReadsBack)
{
    // Every byte from 0 to 255 has a script name, and that name reads back as exactly that one
    // byte.
    for (int b = 0; b < 256; b++) {
        std::string name = script_name_of_byte(static_cast<uint8_t>(b));
        uint8_t bytes[2] = {};
        ASSERT_EQ(key_bytes_from_token(name.data(), name.size(), bytes), 1) << b << " " << name;
        EXPECT_EQ(bytes[0], b) << name;
    }
    // A null name marks a scan code with no extended name; every other extended name reads back as
    // two bytes, 0 and then the scan code.
    for (int scan = 0; scan < 256; scan++) {
        const char* name = script_name_of_extended(static_cast<uint8_t>(scan));
        if (name == nullptr) {
            continue;
        }
        uint8_t bytes[2] = {};
        ASSERT_EQ(key_bytes_from_token(name, std::string(name).size(), bytes), 2) << name;
        EXPECT_EQ(bytes[0], 0);
        EXPECT_EQ(bytes[1], scan);
    }
    EXPECT_STREQ(script_name_of_extended(72), "up");
    EXPECT_EQ(script_name_of_byte(' '), "space");
    // '#' has no name of its own; it is written in hex, since a # inside a key line is refused as
    // a bad key.
    EXPECT_EQ(script_name_of_byte('#'), "0x23");
}

// A recording of a run the window ended says where in one exact comment; any
// other comment, however close, is only a comment, and the earliest mark wins.
TEST(KeyScript, EndMarkIsOneExactComment)
{
    const struct {
        const char* text;
        int64_t end_mark;
    } cases[] = {
        {"seed 1\n10 space\n# end 12345\n", 12345},
        {"seed 1\n10 space\n  # end 0  \r\n", 0},
        {"# end 900\nseed 1\n10 space\n# end 700\n", 700},
        {"seed 1\n10 space\n", -1},
        {"10 space\n#end 12345\n", -1},
        {"10 space\n# end  12345\n", -1},
        {"10 space\n# End 12345\n", -1},
        {"10 space\n# end 12345 ms\n", -1},
        {"10 space\n# end +12345\n", -1},
        {"10 space\n# end\n", -1},
        {"10 space\n# ended 5\n", -1},
    };
    for (const auto& c : cases) {
        ParsedScript r = parse(c.text);
        ASSERT_TRUE(r.ok) << c.text << r.error;
        EXPECT_EQ(r.script.end_mark, c.end_mark) << c.text;
        // An end mark never adds key bytes: each case reads as the single space.
        EXPECT_EQ(r.script.bytes, std::vector<uint8_t>{32}) << c.text;
    }
}
