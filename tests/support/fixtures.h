// The test fixtures every test shares: a temporary folder, one holding the game's data, files read and written whole, an environment variable set for a while.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const
    {
        return (std::filesystem::path(path_) / name).string();
    }
    const std::string& path() const
    {
        return path_;
    }

private:
    std::string path_;
};

// A temporary folder holding the built evgraph.dat and levels.dat, made the
// current folder while it lives, as a player's data folder is.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    std::string operator/(const std::string& name) const
    {
        return folder_ / name;
    }
    const std::string& path() const
    {
        return folder_.path();
    }

private:
    TempFolder folder_;
    std::filesystem::path previous_;
};

void write_file(const std::string& path, const std::string& contents);
// Empty when the file cannot be read.
std::string read_file(const std::string& path);
std::vector<std::string> lines_of(const std::string& text);

// The program copied alone into a folder of its own, with no data installed
// beside it: for runs that must find no data file but their current folder's.
const std::string& lone_binary();

// An environment variable set for one test and put back after it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};
