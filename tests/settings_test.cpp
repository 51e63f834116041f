// The player's settings file: what it reads and writes, what a damaged one costs, and which runs keep it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/program.h"
#include "game/state.h"
#include "platform/settings.h"
#include "platform/settings_control.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/trace_reader.h"

namespace fs = std::filesystem;

namespace {

enum KeyIndex { ROTATE_LEFT, ROTATE_RIGHT, RIGHT, LEFT, DOWN, SOUND_KEY, QUIT, MIRROR };

// A player's settings away from the defaults in every field, extended keys
// included.
PlayerSettings changed_settings()
{
    PlayerSettings s = default_settings();
    s.keys[ROTATE_LEFT] = 0x4b; // the left arrow
    s.extended[ROTATE_LEFT] = true;
    s.keys[DOWN] = ' ';
    s.keys[QUIT] = 'x';
    s.keys[MIRROR] = 0x3b; // F1
    s.extended[MIRROR] = true;
    s.keys[RIGHT] = 0x99; // an extended key with no name
    s.extended[RIGHT] = true;
    s.sound_on = false;
    return s;
}

void expect_same(const PlayerSettings& a, const PlayerSettings& b, const std::string& where)
{
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(a.keys[i], b.keys[i]) << where << ", key " << i;
        EXPECT_EQ(a.extended[i], b.extended[i]) << where << ", key " << i;
    }
    EXPECT_EQ(a.sound_on, b.sound_on) << where;
}

// The settings service pointed at a file for one test, and at none after.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        keep_settings_in(path());
    }
    void TearDown() override
    {
        keep_settings_in("");
    }
    std::string path() const
    {
        return folder_ / "config/zaldor/settings";
    }

private:
    TempFolder folder_;
};

}

TEST(SettingsText, AHandWrittenFileIsReadWhole)
{
    const std::string text = "# my keys\n"
                             "\n"
                             "rotate-left = left\n"
                             "  rotate-right=9\r\n"
                             "right\t=\t0x00 0x99\n"
                             "down = space\n"
                             "quit = x\n"
                             "mirror = f1\n"
                             "sound = off\n";
    PlayerSettings read = default_settings();
    std::string complaints;
    EXPECT_TRUE(parse_settings(text, read, complaints));
    EXPECT_EQ(complaints, "");
    expect_same(read, changed_settings(), "hand-written file");
}

// Each kind of bad line costs that line alone: one complaint naming it, the
// default for what it tried to set, and every good line still taken.
TEST(SettingsText, EachBadLineIsOneComplaintAndTheDefaultStands)
{
    struct Case {
        const char* line;
        const char* why;
    };
    const Case cases[] = {
        {"rotate-left 5", "no \"name = value\""},
        {"rotate-lfet = 5", "unknown setting"},
        {"rotate-left = ", "is no key"},
        {"rotate-left = 0x00", "is no key"}, // half of an extended key
        {"rotate-left = 0x4g", "is no key"},
        {"rotate-left = five", "is no key"},
        {"rotate-left = 0x00 0x4b 0x4d", "is no key"},
        {"sound = loud", "sound is on or off"},
        {"sound = ON", "sound is on or off"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("quit = x\n") + c.line + "\nmirror = m\n";
        PlayerSettings read = default_settings();
        std::string complaints;
        EXPECT_FALSE(parse_settings(text, read, complaints)) << c.line;
        const std::vector<std::string> lines = lines_of(complaints);
        ASSERT_EQ(lines.size(), 1u) << c.line << ": " << complaints;
        EXPECT_EQ(lines[0].rfind("line 2: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
        PlayerSettings expected = default_settings();
        expected.keys[QUIT] = 'x';
        expected.keys[MIRROR] = 'm';
        expect_same(read, expected, c.line);
    }
}

TEST(SettingsText, TextAndSettingsMakeEachOtherAgain)
{
    for (const PlayerSettings& s : {default_settings(), changed_settings()}) {
        const std::string text = settings_text(s);
        PlayerSettings read = default_settings();
        std::string complaints;
        EXPECT_TRUE(parse_settings(text, read, complaints)) << complaints;
        expect_same(read, s, text);
        EXPECT_EQ(settings_text(read), text);
    }
}

TEST(SettingsText, TheFileLivesInTheUsersConfigFolder)
{
    ScopedEnvironment home("HOME", "/home/player");
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/elsewhere/config");
        EXPECT_EQ(user_settings_path(), "/elsewhere/config/zaldor/settings");
    }
    {
        // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
        ScopedEnvironment config("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(user_settings_path(), "/home/player/.config/zaldor/settings");
    }
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "");
        EXPECT_EQ(user_settings_path(), "/home/player/.config/zaldor/settings");
    }
}

// A change is written at once, its folders made, and the next start reads it.
TEST_F(SettingsFile, AChangeIsSavedAndReadAtTheNextStart)
{
    PlayerSettings read = default_settings();
    EXPECT_FALSE(saved_settings(read)) << "no file yet";
    settings_changed(changed_settings());
    EXPECT_EQ(read_file(path()), settings_text(changed_settings()));
    EXPECT_FALSE(fs::exists(path() + ".new"));

    keep_settings_in(path());
    expect_same(current_settings(), default_settings(), "before reading");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(saved_settings(read));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    expect_same(read, changed_settings(), "read back");
    expect_same(current_settings(), changed_settings(), "now in force");
}

// A damaged file never stops the game: one line on stderr for each bad line,
// naming the file, and the good lines still count.
TEST_F(SettingsFile, ADamagedFileIsReadAroundItsBadLines)
{
    fs::create_directories(fs::path(path()).parent_path());
    write_file(path(), "quit = x\n\x01\x02garbage\nsound = maybe\nmirror = m\n");
    PlayerSettings read = default_settings();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(saved_settings(read));
    const std::vector<std::string> complaints = lines_of(testing::internal::GetCapturedStderr());
    ASSERT_EQ(complaints.size(), 2u);
    EXPECT_NE(complaints[0].find(path() + " line 2:"), std::string::npos) << complaints[0];
    EXPECT_NE(complaints[1].find(path() + " line 3:"), std::string::npos) << complaints[1];
    PlayerSettings expected = default_settings();
    expected.keys[QUIT] = 'x';
    expected.keys[MIRROR] = 'm';
    expect_same(read, expected, "damaged file");
}

// What a damaged file holds is quoted safely and briefly: no byte of it
// reaches the terminal raw (an escape sequence, a NUL that would cut the
// message), a huge line is one short message, and every line is read, so a
// good one far into the file still counts. A file of nothing but bad lines
// is not echoed line by line.
TEST_F(SettingsFile, ADamagedFileIsQuotedSafelyAndReadWhole)
{
    fs::create_directories(fs::path(path()).parent_path());
    std::string text = "rotate-left = \x1b[2J\x1b]0;owned\x07\n";
    text += std::string("quit = x\0y", 10) + "\n";
    text += "down = " + std::string(200000, 'z') + "\n";
    text += "# " + std::string(70000, '#') + "\n";
    text += "mirror = m\n";
    write_file(path(), text);
    PlayerSettings read = default_settings();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(saved_settings(read));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::vector<std::string> complaints = lines_of(err);
    ASSERT_EQ(complaints.size(), 3u) << err;
    for (const std::string& line : complaints) {
        EXPECT_LT(line.size(), 200u) << line;
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) << line;
    }
    EXPECT_NE(complaints[0].find("line 1: \"\\x1B[2J\\x1B]0;owned\\x07\" is no key"), std::string::npos)
        << complaints[0];
    EXPECT_NE(complaints[1].find("line 2: \"x\\x00y\" is no key"), std::string::npos) << complaints[1];
    EXPECT_NE(complaints[2].find("line 3: "), std::string::npos) << complaints[2];
    EXPECT_NE(complaints[2].find("(200007 characters)"), std::string::npos) << complaints[2];
    EXPECT_EQ(read.keys[MIRROR], 'm') << "the good line after 64 KiB was dropped";

    std::string bad_lines;
    for (int i = 0; i < 5000; i++) {
        bad_lines += "nonsense\n";
    }
    write_file(path(), bad_lines + "quit = x\n");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(saved_settings(read));
    const std::vector<std::string> told = lines_of(testing::internal::GetCapturedStderr());
    ASSERT_EQ(told.size(), 11u);
    EXPECT_NE(told[10].find("4990 more lines"), std::string::npos) << told[10];
    EXPECT_EQ(read.keys[QUIT], 'x');
}

// A key bound to two actions (the game would heed it for one, or both at
// once) refuses the file's key map whole, in one line naming the key and
// both actions; the default keys stand, and the sound setting still counts.
// A character and an extended key of the same code are one key to the game.
TEST_F(SettingsFile, AKeyBoundTwiceRefusesTheKeyMap)
{
    fs::create_directories(fs::path(path()).parent_path());
    const struct {
        const char* file;
        const char* told;
    } cases[] = {
        {"rotate-left = 4\nsound = off\n", "key map: \"4\" is bound to both rotate-left and left"},
        {"down = q\nsound = off\n", "key map: \"q\" is bound to both down and quit"},
        {"right = K\nleft = left\nsound = off\n",
         "key map: \"K\" and \"left\", one key to the game, are bound to both right and left"},
    };
    for (const auto& c : cases) {
        write_file(path(), c.file);
        PlayerSettings read = changed_settings();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(saved_settings(read));
        const std::vector<std::string> told = lines_of(testing::internal::GetCapturedStderr());
        ASSERT_EQ(told.size(), 1u) << c.file;
        EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("the default keys stand"), std::string::npos) << told[0];
        PlayerSettings expected = default_settings();
        expected.sound_on = false;
        expect_same(read, expected, c.file);
    }
}

// A file that is there but cannot be read is named once; the defaults stand.
// Writing where a folder stands is refused with one line, and nothing breaks.
TEST_F(SettingsFile, AnUnreadableFileIsNamedAndTheDefaultsStand)
{
    fs::create_directories(path());
    PlayerSettings read = changed_settings();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(saved_settings(read));
    std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot read " + path()), std::string::npos) << lines[0];
    expect_same(current_settings(), default_settings(), "unreadable file");

    testing::internal::CaptureStderr();
    settings_changed(changed_settings());
    lines = lines_of(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot write " + path()), std::string::npos) << lines[0];
    expect_same(current_settings(), changed_settings(), "the change holds for this run");
}

// The game's key map and sound flag from the file, extended keys as the key
// definition screen leaves them; and what the game reports goes to the file.
TEST_F(SettingsFile, TheGameTakesAndReportsItsKeysThroughTheFile)
{
    fs::create_directories(fs::path(path()).parent_path());
    write_file(path(), settings_text(changed_settings()));
    reset_game_state();
    apply_saved_settings();
    EXPECT_EQ(keygiroi, 0x4b);
    EXPECT_EQ(kkeygiroi, 0) << "an extended key's first byte is 0";
    EXPECT_EQ(keygirod, '9');
    EXPECT_EQ(kkeygirod, '9');
    EXPECT_EQ(keybaj, ' ');
    EXPECT_EQ(keyquit, 'x');
    EXPECT_EQ(sonido, 255);

    keyquit = 'z';
    kkeyquit = 'z';
    sonido = 1;
    report_settings();
    PlayerSettings expected = changed_settings();
    expected.keys[QUIT] = 'z';
    expected.sound_on = true;
    EXPECT_EQ(read_file(path()), settings_text(expected));
    reset_game_state();
}

// Only live play in the window keeps settings: a headless run starts from
// the defaults whatever the file says, and defining keys in it writes nothing.
TEST(SettingsInRuns, AHeadlessRunNeitherReadsNorWritesTheFile)
{
    DataFolder data;
    ScopedEnvironment config("XDG_CONFIG_HOME", data / "config");
    const std::string file = data / "config/zaldor/settings";
    fs::create_directories(data / "config/zaldor");
    write_file(file, settings_text(changed_settings()));

    write_file(data / "quit.keys", "1 q\n");
    RunResult r = run_in_process({"--headless", "--keys", "quit.keys"}, program_main);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(keygiroi, '5');
    EXPECT_EQ(keyizq, '4');
    EXPECT_EQ(keyquit, 'q');
    EXPECT_EQ(sonido, 1);

    write_file(data / "define.keys", "100 k\n200 left right a b down m x z\n9000 q\n");
    r = run_in_process({"--headless", "--keys", "define.keys", "--trace", "t.jsonl"}, program_main);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<TraceEvent> keys = events_of_kind(read_trace(data / "t.jsonl"), "keys");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].list("keys"), (std::vector<long long>{'a', 'b', 77, 75, 80, 'x', 'z', 'm'}));
    EXPECT_EQ(read_file(file), settings_text(changed_settings())) << "a headless run wrote the settings";
    reset_game_state();
}
