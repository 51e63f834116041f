// The built page, held in memory: each file as it is and compressed, known by the build's digest.
#pragma once
#include <map>
#include <string>

struct PageFile {
    std::string type; // its Content-Type
    std::string plain;
    std::string gzip;   // empty when compressing gains nothing
    std::string brotli; // likewise
};

class PageFiles {
public:
    // Reads every file under folder; an empty set when there is none.
    explicit PageFiles(const std::string& folder);

    // The file at a path of the page ("/" is index.html); nullptr when none.
    const PageFile* find(const std::string& path) const;

    // A digest of every file, so a new build is a new version.
    const std::string& digest() const
    {
        return digest_;
    }
    size_t size() const
    {
        return files_.size();
    }

private:
    std::map<std::string, PageFile> files_;
    std::string digest_;
};
