// The page's kept records: the level file known by the browser's own SHA-256, the records in its local storage.
#include "platform/web/records_storage.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>

// clang-format off
// The SHA-256 of the file at path as 64 hex digits into hex, or "" when the
// page has none for its bytes. The page works it out with the browser's own
// digest before the game starts (it needs it for its score board too), as
// the browser answers it only later.
EM_JS(void, page_identify, (const char* path, char* hex), {
    var text = "";
    try {
        text = Module['digestOf'](FS.readFile(UTF8ToString(path)));
    } catch (e) {
        text = "";
    }
    for (var i = 0; i < text.length; i++) {
        HEAPU8[hex + i] = text.charCodeAt(i);
    }
    HEAPU8[hex + text.length] = 0;
});

// The records kept for a level file into out[0] (score) and out[1]
// (lines): 1 when found, 0 when none are kept (or storage is refused),
// -1 when what is kept is not two numbers in range.
EM_JS(int, page_read_records, (const char* level_file, uint32_t* out), {
    var text = null;
    try {
        text = localStorage.getItem('zaldor.records.' + UTF8ToString(level_file));
    } catch (e) {
        return 0;
    }
    if (text === null) {
        return 0;
    }
    var m = /^([0-9]{1,10}) ([0-9]{1,5})$/.exec(text);
    if (m === null || Number(m[1]) > 4294967295 || Number(m[2]) > 65535) {
        return -1;
    }
    HEAPU32[out >> 2] = Number(m[1]);
    HEAPU32[(out >> 2) + 1] = Number(m[2]);
    return 1;
});

// Keeps the higher of these and of what another tab kept meanwhile; storage
// that is refused or full keeps nothing, and the game goes on.
EM_JS(void, page_write_records, (const char* level_file, double maxscore, int maxlines), {
    try {
        var key = 'zaldor.records.' + UTF8ToString(level_file);
        var m = /^([0-9]{1,10}) ([0-9]{1,5})$/.exec(localStorage.getItem(key) || "");
        var score = m !== null && Number(m[1]) > maxscore ? Number(m[1]) : maxscore;
        var lines = m !== null && Number(m[2]) > maxlines ? Number(m[2]) : maxlines;
        localStorage.setItem(key, score + ' ' + lines);
    } catch (e) {
        return;
    }
});
// clang-format on

namespace {

std::string identify(const std::string& path)
{
    char hex[65] = "";
    page_identify(path.c_str(), hex);
    return hex;
}

bool read_records(const std::string& level_file, uint32_t& maxscore, uint16_t& maxlines)
{
    uint32_t kept[2] = {0, 0};
    const int found = page_read_records(level_file.c_str(), kept);
    if (found < 0) {
        std::fprintf(stderr,
                     "zaldor: the records this browser keeps for the level file are damaged; the records "
                     "start from zero\n");
    }
    if (found <= 0) {
        return false;
    }
    maxscore = kept[0];
    maxlines = static_cast<uint16_t>(kept[1]);
    return true;
}

void write_records(const std::string& level_file, uint32_t maxscore, uint16_t maxlines)
{
    page_write_records(level_file.c_str(), static_cast<double>(maxscore), maxlines);
}

}

const RecordsStore RECORDS_STORAGE = {identify, read_records, write_records};
