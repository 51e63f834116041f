// What a run starts from: a replayed script's header lines, and the records the window keeps for each level file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/program.h"
#include "game/state.h"
#include "platform/records.h"
#include "platform/records_control.h"
#include "platform/sdl/records_file.h"
#include "platform/textfile.h"
#include "platform/textfile_control.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/trace_reader.h"

namespace fs = std::filesystem;

namespace {

// Starts at level 4 (its stage card waits for the x), quits the game with
// the key map's quit key z, and passes the two game over screens.
constexpr char HEADER_SCRIPT[] = "seed 5\n"
                                 "records 5000 40\n"
                                 "keys 53 57 54 52 50 115 122 56\n"
                                 "level 4\n"
                                 "sound off\n"
                                 "100 x\n"
                                 "+1500 4 4 2\n"
                                 "+2000 z\n"
                                 "+3000 x\n"
                                 "+3000 x\n";

// The SHA-256 of "abc", as its standard gives it.
constexpr char SHA256_OF_ABC[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

}

// Each header line takes the place of a default, a replay of the run's
// recording starts from the same, and a command-line --level wins.
TEST(RunStart, ReplayStartsFromTheScriptsHeaderLines)
{
    DataFolder d;
    write_file(d / "h.keys", HEADER_SCRIPT);
    RunResult r = run_in_process(
        {"--headless", "--keys", "h.keys", "--until", "12000", "--trace", "t1", "--record", "r1", "--wav", "w"},
        program_main);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<TraceEvent> events = read_trace(d / "t1");
    ASSERT_EQ(events.size(), 3u) << read_file(d / "t1");
    EXPECT_EQ(events[0].kind(), "level");
    EXPECT_EQ(events[0].number("level"), 4) << "the level line starts the first game";
    EXPECT_EQ(events[1].text("why"), "quit") << "z quits: the keys line set the map";
    EXPECT_EQ(events[2].kind(), "records");
    EXPECT_EQ(events[2].number("maxscore"), 5000) << "the records line, not zeros";
    EXPECT_EQ(events[2].number("maxlines"), 40);
    const std::string wav = read_file(d / "w");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.find_first_not_of('\0', 44), std::string::npos) << "the sound line left the speaker silent";

    // The recording carries them, in the contract's order, and replays the run.
    const std::string header = "seed 5\n"
                               "records 5000 40\n"
                               "keys 53 57 54 52 50 115 122 56\n"
                               "level 4\n"
                               "sound off\n"
                               "100 x\n";
    EXPECT_EQ(read_file(d / "r1").substr(0, header.size()), header);
    r = run_in_process({"--headless", "--keys", "r1", "--until", "12000", "--trace", "t2", "--record", "r2"},
                       program_main);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d / "t2"), read_file(d / "t1"));
    EXPECT_EQ(read_file(d / "r2"), read_file(d / "r1"));

    r = run_in_process({"--headless", "--keys", "h.keys", "--level", "7", "--trace", "t3", "--record", "r3"},
                       program_main);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_trace(d / "t3").at(0).number("level"), 7);
    EXPECT_NE(read_file(d / "r3").find("\nlevel 7\n"), std::string::npos) << read_file(d / "r3");

    // A level line beyond the file's closing level is the --level error, named as the script's.
    write_file(d / "far.keys", "level 40\n1 x\n");
    r = run_in_process({"--headless", "--keys", "far.keys"}, program_main);
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err,
              "zaldor: the key script's level 40: the level file has levels 1 to 31 (31 is the closing level)\n");
    reset_game_state();
}

// The window's store: a level file known by the SHA-256 of its bytes, each
// level file's records apart, the higher kept, written whole each time.
TEST(KeptRecords, TheStoreKeepsEachLevelFilesRecords)
{
    TempFolder home;
    ScopedEnvironment data_home("XDG_DATA_HOME", home / "data");
    const std::string file = home / "data/zaldor/records";
    EXPECT_EQ(user_records_path(), file);
    write_file(home / "abc", "abc");
    EXPECT_EQ(RECORDS_FILE.identify(home / "abc"), SHA256_OF_ABC);
    EXPECT_EQ(RECORDS_FILE.identify(home / "missing"), "");

    uint32_t score = 0;
    uint16_t lines = 0;
    EXPECT_FALSE(RECORDS_FILE.read(SHA256_OF_ABC, score, lines)) << "no file yet";
    const std::string other(64, 'e');
    RECORDS_FILE.write(SHA256_OF_ABC, 1200, 30);
    RECORDS_FILE.write(other, 7, 1);
    RECORDS_FILE.write(SHA256_OF_ABC, 900, 31);
    ASSERT_TRUE(RECORDS_FILE.read(SHA256_OF_ABC, score, lines));
    EXPECT_EQ(score, 1200u) << "a lower score never replaces a kept one";
    EXPECT_EQ(lines, 31u);
    ASSERT_TRUE(RECORDS_FILE.read(other, score, lines));
    EXPECT_EQ(score, 7u);
    const std::vector<std::string> text = lines_of(read_file(file));
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[text.size() - 2], std::string(SHA256_OF_ABC) + " 1200 31");
    EXPECT_EQ(text.back(), other + " 7 1");
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(home / "data/zaldor")) {
        EXPECT_EQ(entry.path().filename(), "records") << "a temporary file was left behind";
        entries++;
    }
    EXPECT_EQ(entries, 1);
}

// A damaged file is one line on standard error and zeros for the run; the
// next write keeps its good lines and drops the rest.
TEST(KeptRecords, ADamagedFileIsOneLineAndZeros)
{
    TempFolder home;
    ScopedEnvironment data_home("XDG_DATA_HOME", home.path());
    const std::string file = home / "zaldor/records";
    fs::create_directories(home / "zaldor");
    const std::string good = std::string(64, 'a') + " 10 2";
    for (const std::string& damage :
         {std::string(64, 'b') + " 5", std::string(64, 'b') + " -5 1", std::string(64, 'b') + " 4294967296 1",
          std::string(64, 'B') + " 5 1", std::string(3000, '7'), std::string("\0\0\0", 3)}) {
        write_file(file, good + "\n" + damage + "\n");
        uint32_t score = 99;
        uint16_t lines = 99;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(RECORDS_FILE.read(std::string(64, 'a'), score, lines));
        const std::vector<std::string> said = lines_of(testing::internal::GetCapturedStderr());
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0],
                  "zaldor: " + file +
                      " is damaged (line 2 is not \"SHA256 MAXSCORE MAXLINES\"); the records start from zero");
    }
    RECORDS_FILE.write(std::string(64, 'c'), 3, 3);
    const std::vector<std::string> text = lines_of(read_file(file));
    EXPECT_EQ(text[text.size() - 2], good);
    EXPECT_EQ(text.back(), std::string(64, 'c') + " 3 3");
}

// The service as the game meets it: the records kept for the level file it
// read, by its bytes, so an edited file starts from zero; its changes kept.
TEST(KeptRecords, TheGameStartsFromTheRecordsOfTheFileItRead)
{
    DataFolder d;
    ScopedEnvironment data_home("XDG_DATA_HOME", d / "home");
    set_data_folders({""});
    ASSERT_TRUE(open_text_file("levels.dat"));
    close_text_file();
    const std::string campaign = RECORDS_FILE.identify(d / "levels.dat");
    ASSERT_EQ(campaign.size(), 64u);
    RECORDS_FILE.write(campaign, 4321, 12);

    keep_records_in(&RECORDS_FILE);
    reset_game_state();
    apply_kept_records();
    EXPECT_EQ(maxscore, 4321u);
    EXPECT_EQ(maxlines, 12u);
    uint32_t score = 0;
    uint16_t lines = 0;
    EXPECT_TRUE(start_records(score, lines));
    EXPECT_EQ(score, 4321u);
    records_changed(5000, 12);
    ASSERT_TRUE(RECORDS_FILE.read(campaign, score, lines));
    EXPECT_EQ(score, 5000u);

    write_file(d / "levels.dat", read_file(d / "levels.dat") + "\n");
    ASSERT_TRUE(open_text_file("levels.dat"));
    close_text_file();
    keep_records_in(&RECORDS_FILE);
    EXPECT_FALSE(kept_records(score, lines)) << "an edited level file is another file";

    // A run that keeps none, with no records line, starts from zeros.
    keep_records_in(nullptr);
    EXPECT_FALSE(kept_records(score, lines));
    EXPECT_EQ(score, 0u);
    set_data_folders({""});
    reset_game_state();
}
