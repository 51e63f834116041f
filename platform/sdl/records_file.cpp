// The window's kept records: one small text file for every level file played, written whole to a new file that then takes the old one's name.
#include "platform/sdl/records_file.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Records {
    uint32_t maxscore;
    uint16_t maxlines;
};

constexpr char HEADER[] = "# ZALDOR's records, written after each game over screen: one level file a\n"
                          "# line, known by the SHA-256 of its bytes, then the highest score and the\n"
                          "# most lines played on it.\n";

// Nettle rather than OpenSSL: the window computes this before its first
// picture, and OpenSSL's loading and set-up cost more than the digest.
std::string sha256_of_file(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return "";
    }
    sha256_ctx context;
    sha256_init(&context);
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        sha256_update(&context, n, buffer);
    }
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (!ok) {
        return "";
    }
    unsigned char digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
    std::string hex;
    char two[3];
    for (unsigned char byte : digest) {
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

bool all_digits(const std::string& s)
{
    return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

// One line "SHA256 MAXSCORE MAXLINES"; false when it is not that.
bool parse_line(const std::string& line, std::string& level_file, Records& r)
{
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || first != 64 || line.find_first_not_of("0123456789abcdef") != first) {
        return false;
    }
    const std::string score = line.substr(first + 1, second - first - 1);
    const std::string lines = line.substr(second + 1);
    if (!all_digits(score) || !all_digits(lines) || std::stoull(score) > UINT32_MAX ||
        std::stoull(lines) > UINT16_MAX) {
        return false;
    }
    level_file = line.substr(0, first);
    r = {static_cast<uint32_t>(std::stoull(score)), static_cast<uint16_t>(std::stoull(lines))};
    return true;
}

// Every entry of the file. False when it cannot be read or holds a line
// that is no entry: why then names the first (the good entries stay in all).
bool read_all(const std::string& file_path, std::map<std::string, Records>& all, std::string& why)
{
    all.clear();
    FILE* f = std::fopen(file_path.c_str(), "rb");
    if (f == nullptr) {
        if (errno == ENOENT) {
            return true;
        }
        why = std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, n);
    }
    bool clean = true;
    size_t start = 0;
    for (int number = 1; start < text.size(); number++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        std::string level_file;
        Records r;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (!parse_line(line, level_file, r)) {
            if (clean) {
                why = "line " + std::to_string(number) + " is not \"SHA256 MAXSCORE MAXLINES\"";
            }
            clean = false;
            continue;
        }
        all[level_file] = r;
    }
    if (std::ferror(f) != 0) {
        clean = false;
        why = std::strerror(errno);
    }
    std::fclose(f);
    return clean;
}

bool make_folders_for(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// Written whole to a new file, flushed to the disk, then renamed over the
// old one, and the folder flushed too: a crash leaves the old file or the
// new one, never a damaged or empty one.
bool save_all(const std::string& file_path, const std::map<std::string, Records>& all)
{
    if (!make_folders_for(file_path)) {
        return false;
    }
    std::string text = HEADER;
    char line[128];
    for (const auto& [level_file, r] : all) {
        std::snprintf(line, sizeof line, " %" PRIu32 " %u\n", r.maxscore, unsigned{r.maxlines});
        text += level_file + line;
    }
    std::string temporary = file_path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    bool ok = written == text.size() && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    const int saved_errno = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), file_path.c_str()) != 0) {
        const int error = ok ? errno : saved_errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    const std::string folder = file_path.substr(0, file_path.rfind('/'));
    const int folder_fd = ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        fsync(folder_fd);
        ::close(folder_fd);
    }
    return true;
}

bool read_records(const std::string& level_file, uint32_t& maxscore, uint16_t& maxlines)
{
    const std::string file_path = user_records_path();
    std::map<std::string, Records> all;
    std::string why;
    if (file_path.empty()) {
        return false;
    }
    if (!read_all(file_path, all, why)) {
        std::fprintf(stderr, "zaldor: %s is damaged (%s); the records start from zero\n", file_path.c_str(),
                     why.c_str());
        return false;
    }
    const auto found = all.find(level_file);
    if (found == all.end()) {
        return false;
    }
    maxscore = found->second.maxscore;
    maxlines = found->second.maxlines;
    return true;
}

void write_records(const std::string& level_file, uint32_t maxscore, uint16_t maxlines)
{
    // Read again, so what another window kept meanwhile stays: each level
    // file keeps the higher of the two. A damaged file was reported at
    // start; its good lines are kept, the rest goes.
    const std::string file_path = user_records_path();
    std::map<std::string, Records> all;
    std::string why;
    if (file_path.empty()) {
        return;
    }
    read_all(file_path, all, why);
    Records& r = all.try_emplace(level_file, Records{0, 0}).first->second;
    r.maxscore = maxscore > r.maxscore ? maxscore : r.maxscore;
    r.maxlines = maxlines > r.maxlines ? maxlines : r.maxlines;
    if (!save_all(file_path, all)) {
        std::fprintf(stderr, "zaldor: cannot write %s: %s\n", file_path.c_str(), std::strerror(errno));
    }
}

}

const RecordsStore RECORDS_FILE = {sha256_of_file, read_records, write_records};

std::string user_records_path()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return std::string(data) + "/zaldor/records";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/zaldor/records";
    }
    return "";
}
