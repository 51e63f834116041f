// Pictures in the browser: the page writes no shot files, so a PNG is never written there.
#include <cerrno>

#include "platform/harness/png.h"

bool write_png(const char*, const uint8_t*, int, int)
{
    errno = ENOTSUP;
    return false;
}
