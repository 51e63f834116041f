// The page writes no shot files: it has no file system of the player's to
// write to, and libpng is not built for the browser.
#include "platform/png.h"

#include <cerrno>

bool write_png(const char*, const uint8_t*, int, int)
{
    errno = ENOTSUP;
    return false;
}

bool write_png_with_clear(const char*, const uint8_t*, int, int)
{
    errno = ENOTSUP;
    return false;
}
