// PNG writing in the browser, which writes none: no file system of the player's, and no libpng built for it.
#include <cerrno>

#include "platform/png.h"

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
