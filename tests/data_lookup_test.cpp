// Where the data files are found: --data, ZALDOR_DATA, the current folder, the installation beside the binary; in any case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "game/program.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/trace_reader.h"

namespace fs = std::filesystem;

namespace {

// The program run as a player would: from a folder, with only the
// environment given (ZALDOR_DATA unset unless named there), its two outputs
// kept apart.
RunResult run_program_in(const std::string& folder, const std::string& environment, const std::string& binary,
                         const std::string& arguments)
{
    TempFolder outputs;
    const std::string command = "cd '" + folder + "' && env -u ZALDOR_DATA XDG_CONFIG_HOME='" + outputs.path() +
        "/config' " + environment + " '" + binary + "' " + arguments + " > '" + outputs / "out" + "' 2> '" +
        outputs / "err" + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status)) << command;
    return {WEXITSTATUS(status), read_file(outputs / "out"), read_file(outputs / "err")};
}

// An installation under prefix, made as `cmake --install` lays it out: the
// program in bin/, the data in share/zaldor/.
std::string install_into(const std::string& prefix)
{
    fs::create_directories(prefix + "/bin");
    fs::create_directories(prefix + "/share/zaldor");
    fs::copy_file(ZALDOR_BINARY, prefix + "/bin/zaldor");
    for (const char* f : {"evgraph.dat", "levels.dat"}) {
        fs::copy_file(fs::path(ZALDOR_DATA_DIR) / f, fs::path(prefix) / "share/zaldor" / f);
    }
    return prefix + "/bin/zaldor";
}

// A level file whose one fault sits on line `line`, so the loader's message
// tells which of several files was read.
std::string level_file_faulty_at(int line)
{
    std::string text;
    for (int i = 1; i < line - 1; i++) {
        text += "# filler\n";
    }
    return text + "nivel 1\naceleracion 999\nfin\n";
}

}

// Each folder of the search holds a levels.dat faulty on a line of its own;
// the tile file is only in the installation, so it is found there whatever
// comes first for the level file.
TEST(DataLookup, EachFileComesFromTheFirstFolderThatHoldsIt)
{
    TempFolder root;
    const std::string binary = install_into(root / "prefix");
    const std::string installed = root / "prefix/share/zaldor";
    const std::string option = root / "option";
    const std::string environment = root / "environment";
    const std::string current = root / "current";
    for (const std::string& f : {option, environment, current}) {
        fs::create_directories(f);
    }
    fs::create_directories(root / "empty");
    write_file(option + "/levels.dat", level_file_faulty_at(10));
    write_file(environment + "/levels.dat", level_file_faulty_at(20));
    write_file(current + "/levels.dat", level_file_faulty_at(30));
    write_file(installed + "/levels.dat", level_file_faulty_at(40));

    struct Case {
        std::string data_option;
        std::string data_environment;
        std::string run_in;
        int line; // of the fault reported: which file was read
    };
    const Case cases[] = {
        {option, environment, current, 10},
        {"", environment, current, 20},
        {"", "", current, 30},
        {"", "", root / "empty", 40},
        // A folder without the file is passed over, not taken as the end.
        {root / "empty", root / "empty", current, 30},
        {root / "empty", environment, root / "empty", 20},
    };
    for (const Case& c : cases) {
        const std::string env = c.data_environment.empty() ? "" : "ZALDOR_DATA='" + c.data_environment + "'";
        const std::string args = (c.data_option.empty() ? "" : "--data '" + c.data_option + "' ") + "--check";
        const RunResult r = run_program_in(c.run_in, env, binary, args);
        const std::string where = args + " " + env + " in " + c.run_in;
        EXPECT_EQ(r.status, 1) << where;
        EXPECT_NE(r.out.find("Error linea " + std::to_string(c.line) + ":"), std::string::npos) << where << "\n"
                                                                                                << r.out;
        EXPECT_EQ(r.out.find("EVGRAPH"), std::string::npos) << where << ": the tile file was not found\n" << r.out;
        EXPECT_EQ(r.err, "") << where;
    }
}

// Files copied from a DOS disk carry upper-case names; the exact name wins
// when both are there.
TEST(DataLookup, NamesMatchInAnyCaseTheExactOneFirst)
{
    TempFolder folder;
    fs::copy_file(fs::path(ZALDOR_DATA_DIR) / "evgraph.dat", folder / "EVGRAPH.DAT");
    fs::copy_file(fs::path(ZALDOR_DATA_DIR) / "levels.dat", folder / "Levels.Dat");
    const RunResult clean = run_program_in(folder.path(), "", lone_binary(), "--check");
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.err, "");

    write_file(folder / "levels.dat", level_file_faulty_at(7));
    const RunResult exact = run_program_in(folder.path(), "", lone_binary(), "--check");
    EXPECT_EQ(exact.status, 1);
    EXPECT_NE(exact.out.find("Error linea 7:"), std::string::npos) << exact.out;
}

// The game's own message stays as it was on standard output; one line on
// standard error says where the game looked, in order, and how to name
// another folder.
TEST(DataLookup, AMissingFileNamesTheFoldersSearched)
{
    TempFolder run_in;
    TempFolder option;
    TempFolder environment;
    const RunResult r = run_program_in(run_in.path(), "ZALDOR_DATA='" + environment.path() + "'", lone_binary(),
                                       "--data '" + option.path() + "' --headless --until 100");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Error: Fichero EVGRAPH.DAT no encontrado."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Total errors : 1"), std::string::npos) << r.out;
    const std::vector<std::string> lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    const std::string& line = lines[0];
    EXPECT_NE(line.find("evgraph.dat"), std::string::npos) << line;
    EXPECT_NE(line.find("--data"), std::string::npos) << line;
    const size_t at_option = line.find(option.path());
    const size_t at_environment = line.find(environment.path());
    const size_t at_current = line.find("current folder");
    const size_t at_installed = line.find("share/zaldor");
    ASSERT_NE(at_option, std::string::npos) << line;
    ASSERT_NE(at_environment, std::string::npos) << line;
    ASSERT_NE(at_current, std::string::npos) << line;
    ASSERT_NE(at_installed, std::string::npos) << line;
    EXPECT_LT(at_option, at_environment);
    EXPECT_LT(at_environment, at_current);
    EXPECT_LT(at_current, at_installed);
}

// A --data folder that is not there ends the run before anything is loaded,
// as a missing key script does; the line says whether it is missing or a file.
TEST(DataLookup, AMissingDataFolderExits66WithOneLine)
{
    DataFolder data;
    write_file(data / "a_file", "not a folder\n");
    const struct {
        std::string folder;
        const char* why;
    } cases[] = {{data / "nowhere", ": no such folder"}, {data / "a_file", ": not a folder"}};
    for (const auto& c : cases) {
        const RunResult r = run_in_process({"--data", c.folder, "--headless", "--until", "100"}, program_main);
        EXPECT_EQ(r.status, 66) << c.folder;
        EXPECT_EQ(r.out, "") << c.folder;
        const std::vector<std::string> lines = lines_of(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_NE(lines[0].find(c.folder + c.why), std::string::npos) << lines[0];
    }
}

// An installation moved anywhere still finds its data beside its binary,
// from an empty folder, and plays.
TEST(DataLookup, ARelocatedInstallationPlaysFromAnEmptyFolder)
{
    TempFolder root;
    const std::string binary = install_into(root / "moved/elsewhere");
    fs::create_directories(root / "empty");
    write_file(root / "keys", "1 space\n+1000 4 4 2\n");
    const RunResult r = run_program_in(root / "empty", "", binary,
                                       "--headless --keys '" + root / "keys" + "' --trace '" + root / "t.jsonl" + "'");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<TraceEvent> levels = events_of_kind(read_trace(root / "t.jsonl"), "level");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].number("level"), 1);
    EXPECT_TRUE(fs::is_empty(root / "empty")) << "the run left files in its folder";
}
