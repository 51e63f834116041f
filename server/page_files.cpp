// The page read once at start: files by their path, compressed with gzip (zlib) and brotli, and the build's digest over them all.
#include "server/page_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <brotli/encode.h>
#include <zlib.h>

#include "server/digest.h"

namespace fs = std::filesystem;

namespace {

// Maps a file's extension, dot included and case as written, to its Content-Type; anything not
// listed, ".PNG" among them, is served as application/octet-stream.
std::string content_type(const std::string& extension)
{
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".dat", "application/octet-stream"},
    };
    const auto found = types.find(extension);
    return found != types.end() ? found->second : "application/octet-stream";
}

bool worth_compressing(const std::string& type)
{
    // True unless the type starts with image/png, whose data is already compressed; every other
    // type is tried and kept only when it shrinks.
    return type.rfind("image/png", 0) != 0;
}

// Compresses the whole input in one call at zlib's highest level; an empty result means failure,
// which the constructor treats like no gain.
std::string gzip_of(const std::string& in)
{
    z_stream z = {};
    // 15 + 16: a gzip wrapper, as Content-Encoding: gzip wants.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return "";
    }
    // deflateBound gives the most output this input can need, so a single deflate with Z_FINISH
    // has room to end the stream.
    std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int r = deflate(&z, Z_FINISH);
    // total_out is read before deflateEnd releases the stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return r == Z_STREAM_END ? out : "";
}

std::string brotli_of(const std::string& in)
{
    // BrotliEncoderCompress reads size as the room available and writes back the bytes used, which
    // resize then keeps.
    size_t size = BrotliEncoderMaxCompressedSize(in.size());
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                               reinterpret_cast<const uint8_t*>(in.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        return "";
    }
    out.resize(size);
    return out;
}

}

PageFiles::PageFiles(const std::string& folder)
{
    std::error_code error;
    // A missing folder leaves both files_ and digest_ empty, and find then returns nullptr for
    // every path.
    if (!fs::is_directory(folder, error)) {
        return;
    }
    std::string listing;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream f(entry.path(), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        PageFile file;
        file.plain = s.str();
        file.type = content_type(entry.path().extension().string());
        if (worth_compressing(file.type)) {
            file.gzip = gzip_of(file.plain);
            file.brotli = brotli_of(file.plain);
            // Each encoding is kept only when strictly smaller than the plain bytes; an empty
            // string marks it as absent.
            if (file.gzip.size() >= file.plain.size()) {
                file.gzip.clear();
            }
            if (file.brotli.size() >= file.plain.size()) {
                file.brotli.clear();
            }
        }
        // The key is the path under folder with forward slashes and a leading slash:
        // folder/js/app.js becomes "/js/app.js".
        const std::string path = "/" + fs::relative(entry.path(), folder).generic_string();
        files_[path] = std::move(file);
    }
    // Sorted by path (the map's order), so the digest is the same wherever
    // the folder is read.
    for (const auto& [path, file] : files_) {
        listing += path + " " + sha256_hex(file.plain) + "\n";
    }
    // Keeps the first 16 hex characters (64 bits) of a hash over each path and its content's hash,
    // so renaming a file or changing any byte gives a new digest.
    digest_ = sha256_hex(listing).substr(0, 16);
}

const PageFile* PageFiles::find(const std::string& path) const
{
    // Only the root maps to index.html; any other path ending in "/" is looked up as written.
    const auto found = files_.find(path == "/" ? "/index.html" : path);
    return found != files_.end() ? &found->second : nullptr;
}
