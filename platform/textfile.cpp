// Text files read whole at opening: carriage returns dropped, the data cut at the first 0x1A.
#include "platform/textfile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/textfile_control.h"

namespace {

std::vector<std::string> folders = {""};
std::map<std::string, std::string> opened_paths;

std::vector<uint8_t> contents;
size_t position = 0;

// Appends what a text reading gives of these bytes; false once a 0x1A has
// ended the data.
bool append_text(const uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        if (bytes[i] == 0x1A) {
            return false;
        }
        if (bytes[i] != 0x0D) {
            contents.push_back(bytes[i]);
        }
    }
    return true;
}

}

void open_text_bytes(const uint8_t* bytes, size_t length)
{
    close_text_file();
    if (bytes != nullptr) {
        append_text(bytes, length);
    }
}

void set_data_folders(std::vector<std::string> list)
{
    folders = std::move(list);
    opened_paths.clear();
}

std::string opened_path_of(const char* name)
{
    const auto found = opened_paths.find(name);
    return found != opened_paths.end() ? found->second : "";
}

const std::vector<std::string>& data_folders()
{
    return folders;
}

namespace {

// The entry of folder named name in any case (files copied from a DOS disk
// are upper case); the exact name first. "" when there is none.
std::string entry_in(const std::string& folder, const char* name)
{
    const std::string base = folder.empty() ? "" : folder + "/";
    struct stat info;
    if (lstat((base + name).c_str(), &info) == 0) {
        return base + name;
    }
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (d == nullptr) {
        return "";
    }
    std::string found;
    while (const dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name) == 0) {
            found = base + e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

// The file a plain name stands for: in the first data folder that holds an
// entry of that name, so a broken file is reported rather than passed over.
// A name found nowhere gets one line on standard error saying where the
// game looked; the game's own message follows on standard output.
std::string find_data_file(const char* name)
{
    if (std::strchr(name, '/') != nullptr) {
        return name;
    }
    for (const std::string& folder : folders) {
        std::string path = entry_in(folder, name);
        if (!path.empty()) {
            return path;
        }
    }
    std::string searched;
    for (const std::string& folder : folders) {
        searched += (searched.empty() ? "" : ", ") + (folder.empty() ? std::string("the current folder") : folder);
    }
    std::fprintf(stderr, "zaldor: %s is in none of: %s (--data DIR names another folder)\n", name, searched.c_str());
    return name;
}

}

bool open_text_file(const char* name)
{
    close_text_file();
    // Opened without waiting, and taken only if it is a plain file: a pipe
    // with no writer would block the opening for ever, and a device such as
    // /dev/zero would be read without end.
    const std::string path = find_data_file(name);
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        close(fd);
        return false;
    }
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && append_text(buf, n)) {
    }
    bool ok = !ferror(f);
    fclose(f);
    if (!ok) {
        contents.clear();
    } else {
        opened_paths[name] = path;
    }
    return ok;
}

int read_line_piece(char* buf, int size)
{
    if (size <= 0) {
        return 0;
    }
    int n = 0;
    while (n < size - 1 && position < contents.size()) {
        char c = static_cast<char>(contents[position++]);
        buf[n++] = c;
        if (c == '\n') {
            break;
        }
    }
    buf[n] = '\0';
    return n;
}

int read_block(uint8_t* buf, int n)
{
    if (n <= 0) {
        return 0;
    }
    size_t remaining = contents.size() - position;
    size_t count = static_cast<size_t>(n) < remaining ? static_cast<size_t>(n) : remaining;
    if (count > 0) {
        std::memcpy(buf, contents.data() + position, count);
        position += count;
    }
    return static_cast<int>(count);
}

void close_text_file()
{
    contents.clear();
    position = 0;
}

std::string program_folder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return "";
    }
    return std::filesystem::path(std::string(path, static_cast<size_t>(n))).parent_path().string();
}

std::string installed_data_folder()
{
    const std::string folder = program_folder();
    if (folder.empty()) {
        return "";
    }
    return (std::filesystem::path(folder).parent_path() / "share" / "zaldor").lexically_normal().string();
}
