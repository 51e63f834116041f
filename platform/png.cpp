// PNG files of colour numbers through libpng: 4-bit palette images, two pixels a byte, and 8-bit ones with a clear colour.
#include "platform/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "platform/palette.h"

namespace {

// libpng's own handlers print to stderr; a failed shot is reported once, by its caller.
void on_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) { }

// Apart from write_png: libpng leaves by longjmp on a fault, which must
// jump over no C++ object.
// With clear, the palette has a 17th entry, CLEAR_COLOUR, that is transparent.
bool write_rows(FILE* file, png_bytepp rows, int width, int height, bool clear)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        errno = ENOMEM;
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_color palette[17] = {};
    for (int i = 0; i < 16; i++) {
        palette[i] = {PALETTE[i][0], PALETTE[i][1], PALETTE[i][2]};
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), clear ? 8 : 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, clear ? 17 : 16);
    if (clear) {
        // Only the last entry is transparent; the others keep full alpha.
        png_byte alpha[17];
        for (png_byte& a : alpha) {
            a = 255;
        }
        alpha[CLEAR_COLOUR] = 0;
        png_set_tRNS(png, info, alpha, 17, nullptr);
    }
    png_set_rows(png, info, rows);
    png_write_png(png, info, clear ? PNG_TRANSFORM_IDENTITY : PNG_TRANSFORM_PACKING, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}

namespace {

bool write_picture(const char* path, const uint8_t* colours, int width, int height, bool clear)
{
    if (width <= 0 || height <= 0) {
        errno = EINVAL;
        return false;
    }
    // One byte a pixel here; libpng packs 4-bit ones in pairs.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); i++) {
        pixels[i] = clear && colours[i] == CLEAR_COLOUR ? CLEAR_COLOUR : colours[i] & 15;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; y++) {
        rows[static_cast<size_t>(y)] = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    }
    FILE* file = fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = write_rows(file, rows.data(), width, height, clear);
    int cause = errno;
    bool closed = fclose(file) == 0;
    if (!written) {
        errno = cause;
    }
    return written && closed;
}

}

bool write_png(const char* path, const uint8_t* colours, int width, int height)
{
    return write_picture(path, colours, width, height, false);
}

bool write_png_with_clear(const char* path, const uint8_t* colours, int width, int height)
{
    return write_picture(path, colours, width, height, true);
}
