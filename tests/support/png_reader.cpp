// Reading PNG files back in tests, through libpng.
#include "tests/support/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace {

void on_error(png_structp png, png_const_charp message)
{
    static_cast<std::string*>(png_get_error_ptr(png))->assign(message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) { }

}

bool read_png(const std::string& path, Picture& picture, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    // Everything with a destructor is made before setjmp: libpng leaves by longjmp.
    std::vector<png_bytep> rows;
    // Passing &error as libpng's error pointer lets on_error write the failure text straight into
    // the caller's string.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
    // The info struct is made only when the read struct exists, so one null check covers both
    // failures.
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(file);
        error = "libpng could not start";
        return false;
    }
    // A later on_error lands here with a non-zero return. error already holds libpng's message,
    // and picture may hold fields filled before the failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    picture.bit_depth = png_get_bit_depth(png, info);
    picture.colour_type = png_get_color_type(png, info);
    // These transforms widen palette, grey and low bit depths to 8 bits, cut 16-bit samples to 8,
    // drop alpha and merge interlace passes. png_read_update_info then makes the row size match.
    // The fields above were read first, so they keep the stored values.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Every row must now be 3 bytes per pixel: a 100-wide image needs 300 bytes. Anything else
    // jumps to the setjmp branch.
    if (png_get_rowbytes(png, info) != 3 * static_cast<size_t>(picture.width)) {
        png_error(png, "rows are not 8-bit RGB after expansion");
    }
    // The image goes into one contiguous buffer, and each row pointer aims into it: row y starts
    // 3*width*y bytes in, so row 2 of a 100-wide image starts at byte 600.
    picture.rgb.assign(3 * static_cast<size_t>(picture.width) * picture.height, 0);
    rows.resize(picture.height);
    for (uint32_t y = 0; y < picture.height; y++) {
        rows[y] = picture.rgb.data() + 3 * static_cast<size_t>(picture.width) * y;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}
