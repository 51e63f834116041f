// The shared test fixtures.
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

TempFolder::TempFolder()
{
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs this writable buffer, not a
    // temporary string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zaldor-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << "cannot make a temporary folder";
    path_ = made != nullptr ? made : "";
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

DataFolder::DataFolder()
{
    for (const char* f : {"evgraph.dat", "levels.dat"}) {
        std::filesystem::copy_file(std::filesystem::path(ZALDOR_DATA_DIR) / f, folder_ / f);
    }
    // The old folder is saved before switching, so relative names such as "k" and "t.jsonl" land
    // inside this folder.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
}

DataFolder::~DataFolder()
{
    // The body runs before folder_ is destroyed, so the current folder is left before it is
    // removed.
    std::filesystem::current_path(previous_);
}

void write_file(const std::string& path, const std::string& contents)
{
    std::ofstream f(path, std::ios::binary);
    f << contents;
}

std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    std::string line;
    // A last line without a newline still counts; empty text gives no lines.
    while (std::getline(s, line)) {
        lines.push_back(line);
    }
    return lines;
}

const std::string& lone_binary()
{
    // Static, so the binary is copied once per process and the folder lives until exit.
    static TempFolder folder;
    static const std::string path = [] {
        const std::string p = folder / "zaldor";
        std::filesystem::copy_file(ZALDOR_BINARY, p);
        return p;
    }();
    return path;
}
