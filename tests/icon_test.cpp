// The program's icon: drawn by the tile tool from the game's own brick, crisp at every size, and the window's copy the same.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/palette.h"
#include "platform/sdl/window_icon.h"
#include "tests/support/fixtures.h"

namespace {

struct RgbaPicture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* at(unsigned x, unsigned y) const
    {
        return &rgba[(y * width + x) * 4];
    }
};

// Decoded as a desktop or SDL would: whatever the file's kind, 8-bit RGBA.
bool decode(png_image& image, RgbaPicture& picture)
{
    if (PNG_IMAGE_FAILED(image)) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
}

bool read_icon_file(const std::string& path, RgbaPicture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    return png_image_begin_read_from_file(&image, path.c_str()) != 0 && decode(image, picture);
}

std::string icon_path(int size)
{
    const std::string side = std::to_string(size);
    return (std::filesystem::path(ZALDOR_DATA_DIR) / "../icons/hicolor" / (side + "x" + side) / "apps/zaldor.png")
        .lexically_normal()
        .string();
}

}

// Pixels are either clear or one of the game's sixteen colours, fully
// opaque: nothing was blurred. The T stands on its stem: the middle of the
// top row and of the stem are brick, the corners beside the stem clear.
TEST(Icon, EachSizeIsACrispTOfBricksOnAClearGround)
{
    std::set<std::vector<uint8_t>> palette;
    for (const auto& colour : PALETTE) {
        palette.insert({colour[0], colour[1], colour[2]});
    }
    for (int size : {16, 32, 48, 64, 128, 256}) {
        RgbaPicture icon;
        ASSERT_TRUE(read_icon_file(icon_path(size), icon)) << icon_path(size);
        ASSERT_EQ(icon.width, static_cast<unsigned>(size));
        ASSERT_EQ(icon.height, static_cast<unsigned>(size));
        int opaque = 0;
        for (unsigned y = 0; y < icon.height; y++) {
            for (unsigned x = 0; x < icon.width; x++) {
                const uint8_t* p = icon.at(x, y);
                ASSERT_TRUE(p[3] == 0 || p[3] == 255) << size << ": alpha " << int{p[3]} << " at " << x << "," << y;
                if (p[3] == 255) {
                    opaque++;
                    EXPECT_EQ(palette.count({p[0], p[1], p[2]}), 1u) << size << ": a colour not of the game";
                }
            }
        }
        const unsigned third = icon.width / 3;
        const unsigned middle = icon.width / 2;
        const unsigned top_row = icon.height / 2 - third / 2;
        const unsigned stem_row = icon.height / 2 + third / 2;
        EXPECT_EQ(icon.at(middle, top_row)[3], 255) << size;
        EXPECT_EQ(icon.at(third / 2, top_row)[3], 255) << size;
        EXPECT_EQ(icon.at(middle, stem_row)[3], 255) << size;
        EXPECT_EQ(icon.at(third / 2, stem_row)[3], 0) << size;
        EXPECT_EQ(icon.at(icon.width - 1 - third / 2, stem_row)[3], 0) << size;
        EXPECT_EQ(icon.at(0, 0)[3], 0) << size;
        // Four bricks of a third of the side each.
        EXPECT_EQ(opaque, 4 * static_cast<int>(third * third)) << size;
    }
}

// The bytes compiled into the game are the 64x64 icon of this build.
TEST(Icon, TheWindowCarriesThe64PixelIcon)
{
    const std::string file = read_file(icon_path(64));
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(WINDOW_ICON_PNG_SIZE, file.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(WINDOW_ICON_PNG), WINDOW_ICON_PNG_SIZE), file);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    RgbaPicture icon;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, WINDOW_ICON_PNG, WINDOW_ICON_PNG_SIZE) != 0);
    ASSERT_TRUE(decode(image, icon));
    EXPECT_EQ(icon.width, 64u);
    EXPECT_EQ(icon.height, 64u);
}

TEST(Icon, TheTileToolRefusesSizesItCannotDraw)
{
    TempFolder folder;
    const std::string tool = (std::filesystem::path(ZALDOR_TOOLS_DIR) / "tiles").string();
    const std::string tile_file = (std::filesystem::path(ZALDOR_DATA_DIR) / "evgraph.dat").string();
    for (const char* size : {"0", "15", "1025", "big", "32px", ""}) {
        const std::string command = "'" + tool + "' icon '" + size + "' '" + tile_file + "' '" + folder / "i.png" +
            "' 2> '" + folder / "err" + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 64) << "size '" << size << "'";
        EXPECT_EQ(lines_of(read_file(folder / "err")).size(), 1u) << read_file(folder / "err");
        EXPECT_FALSE(std::filesystem::exists(folder / "i.png")) << "size '" << size << "'";
    }
}
