// The tile tool: writes the tile file from its readable source, reads it back, draws a contact sheet.
//
//   tiles compile SRC DAT     source text -> tile file (32 records of 102 bytes)
//   tiles decompile DAT SRC   tile file -> source text
//   tiles sheet DAT PNG       all 32 tiles, enlarged, and each background
//                             under a few bricks, in one picture
//   tiles icon SIZE DAT PNG   the program's icon, SIZE pixels square: a T of
//                             four of the game's bricks on a clear ground;
//                             a name ending in .pam writes it as a netpbm
//                             PAM instead, for builds without libpng
//
// The source holds, for each of the 32 tiles in file order (backgrounds
// "nada 0" to "nada 20", then bricks "brick 0" to "brick 10"), a name line
// "[nada N] name", one comment line, then 12 rows of 12 colour digits 0-F.
// Blank lines and lines starting with '#' may stand between tiles.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "levels/readers.h"
#include "levels/tile_file.h"
#include "platform/palette.h"
#include "platform/png.h"
#include "platform/textfile.h"
#include "platform/trim.h"

namespace {

constexpr int TILE_SIDE = 12;
constexpr int TILE_COUNT = BACKGROUND_COUNT + BRICK_COUNT;

struct Tile {
    std::string name;
    std::string comment;
    uint8_t colour[TILE_SIDE][TILE_SIDE];
};

std::string tile_label(int i)
{
    return i < BACKGROUND_COUNT ? "nada " + std::to_string(i) : "brick " + std::to_string(i - BACKGROUND_COUNT);
}

bool read_file_bytes(const char* path, std::vector<uint8_t>& data)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "tiles: cannot open %s\n", path);
        return false;
    }
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        data.insert(data.end(), chunk, chunk + n);
    }
    std::fclose(f);
    return true;
}

bool read_source(const char* path, std::vector<Tile>& tiles)
{
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path, bytes)) {
        return false;
    }
    std::vector<std::string> text_lines;
    std::string current;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            text_lines.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(b);
        }
    }
    if (!current.empty()) {
        text_lines.push_back(current);
    }
    size_t i = 0;
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "%s:%zu: %s\n", path, i + 1, what.c_str());
        return false;
    };
    tiles.assign(TILE_COUNT, Tile{});
    for (int t = 0; t < TILE_COUNT; t++) {
        while (i < text_lines.size()) {
            std::string trimmed = trim(text_lines[i]);
            if (!trimmed.empty() && trimmed[0] != '#') {
                break;
            }
            i++;
        }
        if (i >= text_lines.size()) {
            return fail("the source ends before tile [" + tile_label(t) + "]");
        }
        std::string header = "[" + tile_label(t) + "]";
        std::string trimmed = trim(text_lines[i]);
        if (trimmed.compare(0, header.size(), header) != 0) {
            return fail("expected the name line of tile " + header);
        }
        tiles[t].name = trim(trimmed.substr(header.size()));
        i++;
        if (i >= text_lines.size()) {
            return fail("tile " + header + " has no comment line");
        }
        tiles[t].comment = trim(text_lines[i]);
        i++;
        for (int y = 0; y < TILE_SIDE; y++, i++) {
            if (i >= text_lines.size()) {
                return fail("tile " + header + " has fewer than 12 rows");
            }
            std::string row = trim(text_lines[i]);
            if (row.size() != TILE_SIDE) {
                return fail("tile " + header + ", row " + std::to_string(y) + ": 12 colour digits 0-F expected");
            }
            for (int x = 0; x < TILE_SIDE; x++) {
                const char* digit = row.data() + x;
                uint8_t v = 0;
                if (std::from_chars(digit, digit + 1, v, 16).ec != std::errc{}) {
                    return fail("tile " + header + ", row " + std::to_string(y) + ": '" + row[static_cast<size_t>(x)] +
                                "' is not a colour digit");
                }
                tiles[t].colour[y][x] = v;
            }
        }
    }
    while (i < text_lines.size()) {
        std::string trimmed = trim(text_lines[i]);
        if (!trimmed.empty() && trimmed[0] != '#') {
            return fail("text after the last tile");
        }
        i++;
    }
    return true;
}

// The planar image of the graphics library: width - 1 and height - 1, then
// per row the planes 3, 2, 1, 0 of two bytes each, leftmost pixel in the top
// bit; the low four bits of each second byte lie outside the tile.
void encode_tile(const Tile& t, uint8_t* record)
{
    std::memset(record, 0, TILE_BYTES);
    record[0] = TILE_SIDE - 1;
    record[2] = TILE_SIDE - 1;
    for (int y = 0; y < TILE_SIDE; y++) {
        for (int p = 0; p < 4; p++) {
            uint8_t* plane = record + 4 + y * 8 + (3 - p) * 2;
            for (int x = 0; x < TILE_SIDE; x++) {
                if (t.colour[y][x] >> p & 1) {
                    plane[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
        }
    }
}

void decode_tile(const uint8_t* record, Tile& t)
{
    for (int y = 0; y < TILE_SIDE; y++) {
        for (int x = 0; x < TILE_SIDE; x++) {
            int c = 0;
            for (int p = 0; p < 4; p++) {
                const uint8_t* plane = record + 4 + y * 8 + (3 - p) * 2;
                if (plane[x / 8] & (0x80 >> (x % 8))) {
                    c |= 1 << p;
                }
            }
            t.colour[y][x] = static_cast<uint8_t>(c);
        }
    }
}

// The game reads the tile file as text: a byte 0x0D would vanish and 0x1A
// would end the data. Names every plane byte that would be one.
bool check_text_safe_bytes(const std::vector<Tile>& tiles, const uint8_t* records)
{
    bool ok = true;
    for (int t = 0; t < TILE_COUNT; t++) {
        const uint8_t* r = records + t * TILE_BYTES;
        for (int k = 0; k < TILE_BYTES; k++) {
            if (r[k] != 0x0D && r[k] != 0x1A) {
                continue;
            }
            ok = false;
            if (k < 4 || k >= 100) {
                std::fprintf(stderr, "tiles: tile [%s]: header byte %d is 0x%02X\n", tile_label(t).c_str(), k, r[k]);
                continue;
            }
            int y = (k - 4) / 8;
            int plane = 3 - (k - 4) % 8 / 2;
            int x0 = (k - 4) % 2 * 8;
            int x1 = x0 == 0 ? 7 : TILE_SIDE - 1;
            std::fprintf(stderr,
                         "tiles: tile [%s] %s: pixels (%d,%d) to (%d,%d) make byte 0x%02X in plane %d;"
                         " change a colour there, e.g. pixel (%d,%d) (colour %X)\n",
                         tile_label(t).c_str(), tiles[static_cast<size_t>(t)].name.c_str(), x0, y, x1, y, r[k], plane,
                         x0 + 4, y, tiles[static_cast<size_t>(t)].colour[y][x0 + 4]);
        }
    }
    return ok;
}

int compile_tiles(const char* source_path, const char* out_path)
{
    std::vector<Tile> tiles;
    if (!read_source(source_path, tiles)) {
        return 1;
    }
    std::vector<uint8_t> records(TILE_COUNT * TILE_BYTES);
    for (int t = 0; t < TILE_COUNT; t++) {
        encode_tile(tiles[static_cast<size_t>(t)], records.data() + t * TILE_BYTES);
    }
    if (!check_text_safe_bytes(tiles, records.data())) {
        std::fprintf(stderr, "tiles: %s not written\n", out_path);
        return 1;
    }
    FILE* f = std::fopen(out_path, "wb");
    if (!f) {
        std::fprintf(stderr, "tiles: cannot write %s\n", out_path);
        return 1;
    }
    bool ok = std::fwrite(records.data(), 1, records.size(), f) == records.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "tiles: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}

// The tiles exactly as the game gets them, through its own reader.
bool read_tile_dat(const char* path, std::vector<Tile>& tiles)
{
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path, bytes)) {
        return false;
    }
    clear_tiles();
    open_text_bytes(bytes.data(), bytes.size());
    read_open_tile_file();
    close_text_file();
    tiles.assign(TILE_COUNT, Tile{});
    for (int t = 0; t < TILE_COUNT; t++) {
        const uint8_t* r = t < BACKGROUND_COUNT ? bitnada[t] : bitbrick[t - BACKGROUND_COUNT];
        if (r[0] != TILE_SIDE - 1 || r[1] != 0 || r[2] != TILE_SIDE - 1 || r[3] != 0) {
            std::fprintf(stderr, "tiles: warning: tile [%s] is not a 12 by 12 image\n", tile_label(t).c_str());
        }
        tiles[static_cast<size_t>(t)].name = tile_label(t);
        tiles[static_cast<size_t>(t)].comment = "read back from a tile file";
        decode_tile(r, tiles[static_cast<size_t>(t)]);
    }
    return true;
}

int decompile_tiles(const char* dat, const char* out_path)
{
    std::vector<Tile> tiles;
    if (!read_tile_dat(dat, tiles)) {
        return 1;
    }
    FILE* f = std::fopen(out_path, "wb");
    if (!f) {
        std::fprintf(stderr, "tiles: cannot write %s\n", out_path);
        return 1;
    }
    std::fprintf(f,
                 "# Tiles: 21 backgrounds, then 11 bricks. Per tile: its name line,\n"
                 "# one comment line, 12 rows of 12 colour digits 0-F.\n");
    for (int t = 0; t < TILE_COUNT; t++) {
        const Tile& tile = tiles[static_cast<size_t>(t)];
        std::fprintf(f, "\n[%s] %s\n%s\n", tile_label(t).c_str(), tile.name.c_str(), tile.comment.c_str());
        for (int y = 0; y < TILE_SIDE; y++) {
            for (int x = 0; x < TILE_SIDE; x++) {
                std::fputc("0123456789ABCDEF"[tile.colour[y][x]], f);
            }
            std::fputc('\n', f);
        }
    }
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "tiles: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}

constexpr int TOP_SCALE = 5;   // tiles of the top part, enlarged
constexpr int PATCH_SCALE = 2; // the backgrounds under bricks
constexpr int GAP = 6;
constexpr int SHEET_BACKGROUND = 7;

void draw_tile(std::vector<uint8_t>& sheet, int width, const Tile& tile, int x0, int y0, int scale)
{
    for (int y = 0; y < TILE_SIDE * scale; y++) {
        for (int x = 0; x < TILE_SIDE * scale; x++) {
            sheet[static_cast<size_t>((y0 + y) * width + x0 + x)] = tile.colour[y / scale][x / scale];
        }
    }
}

int draw_sheet(const char* dat, const char* png)
{
    std::vector<Tile> tiles;
    if (!read_tile_dat(dat, tiles)) {
        return 1;
    }
    const int big_side = TILE_SIDE * TOP_SCALE;
    // Each background as a patch of well: two rows of bricks 0 to 10 at the
    // bottom, so one sees whether they stand out on it.
    const int patch_columns = 6;
    const int patch_rows = 5;
    const int patch_width = patch_columns * TILE_SIDE * PATCH_SCALE;
    const int patch_height = patch_rows * TILE_SIDE * PATCH_SCALE;
    const int patches_per_row = 7;
    const int width = GAP + patches_per_row * (patch_width + GAP);
    const int top_height = GAP + 3 * (big_side + GAP);
    const int sheet_height = top_height + GAP + 3 * (patch_height + GAP);
    std::vector<uint8_t> pixels(static_cast<size_t>(width * sheet_height), SHEET_BACKGROUND);
    for (int t = 0; t < TILE_COUNT; t++) {
        int row = t < 11 ? 0 : t < BACKGROUND_COUNT ? 1 : 2;
        int column = t < 11 ? t : t < BACKGROUND_COUNT ? t - 11 : t - BACKGROUND_COUNT;
        draw_tile(pixels, width, tiles[static_cast<size_t>(t)], GAP + column * (big_side + GAP),
                  GAP + row * (big_side + GAP), TOP_SCALE);
    }
    for (int b = 0; b < BACKGROUND_COUNT; b++) {
        int x0 = GAP + b % patches_per_row * (patch_width + GAP);
        int y0 = top_height + GAP + b / patches_per_row * (patch_height + GAP);
        for (int cy = 0; cy < patch_rows; cy++) {
            for (int cx = 0; cx < patch_columns; cx++) {
                int cell = (cy - (patch_rows - 2)) * patch_columns + cx;
                int t = cell >= 0 && cell < BRICK_COUNT ? BACKGROUND_COUNT + cell : b;
                draw_tile(pixels, width, tiles[static_cast<size_t>(t)], x0 + cx * TILE_SIDE * PATCH_SCALE,
                          y0 + cy * TILE_SIDE * PATCH_SCALE, PATCH_SCALE);
            }
        }
    }
    if (!write_png(png, pixels.data(), width, sheet_height)) {
        std::fprintf(stderr, "tiles: cannot write %s\n", png);
        return 1;
    }
    return 0;
}

// A red brick: the colour of the first stage's pieces, and it reads well on
// light and dark desktops alike.
constexpr int ICON_BRICK = 4;
constexpr int ICON_MIN = 16;
constexpr int ICON_MAX = 1024;

// The tile's pixel that pixel i of a brick drawn side pixels wide shows.
// Enlarged, each tile pixel becomes a block; shrunk, the first and last
// pixels are kept, so the brick's light and dark edges still part it from
// its neighbour.
int tile_pixel_for(int i, int side)
{
    if (side >= TILE_SIDE) {
        return i * TILE_SIDE / side;
    }
    return (i * (TILE_SIDE - 1) * 2 + side - 1) / (2 * (side - 1));
}

// The picture as a PAM with an alpha channel, CLEAR_COLOUR see-through.
bool write_pam_with_clear(const char* path, const std::vector<uint8_t>& colours, int side)
{
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        return false;
    }
    std::fprintf(out, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", side, side);
    for (const uint8_t c : colours) {
        const uint8_t clear[3] = {0, 0, 0};
        const uint8_t* rgb = c == CLEAR_COLOUR ? clear : PALETTE[c];
        const uint8_t pixel[4] = {rgb[0], rgb[1], rgb[2], static_cast<uint8_t>(c == CLEAR_COLOUR ? 0 : 255)};
        std::fwrite(pixel, 1, 4, out);
    }
    const bool failed = std::ferror(out) != 0;
    return std::fclose(out) == 0 && !failed;
}

int draw_icon(const char* size_text, const char* dat, const char* png)
{
    char* end = nullptr;
    const long size = std::strtol(size_text, &end, 10);
    if (end == size_text || *end != '\0' || size < ICON_MIN || size > ICON_MAX) {
        std::fprintf(stderr, "tiles: the icon's size is a number of pixels from %d to %d\n", ICON_MIN, ICON_MAX);
        return 64;
    }
    std::vector<Tile> tiles;
    if (!read_tile_dat(dat, tiles)) {
        return 1;
    }
    const Tile& brick = tiles[static_cast<size_t>(BACKGROUND_COUNT + ICON_BRICK)];
    const int n = static_cast<int>(size);
    // Three bricks across, the T's two rows centred in the square.
    const int side = n / 3;
    const int left = (n - 3 * side) / 2;
    const int top = (n - 2 * side) / 2;
    constexpr int T_CELLS[4][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}};
    std::vector<uint8_t> pixels(static_cast<size_t>(n * n), CLEAR_COLOUR);
    for (const auto& cell : T_CELLS) {
        for (int y = 0; y < side; y++) {
            for (int x = 0; x < side; x++) {
                const int at = (top + cell[1] * side + y) * n + left + cell[0] * side + x;
                pixels[static_cast<size_t>(at)] = brick.colour[tile_pixel_for(y, side)][tile_pixel_for(x, side)];
            }
        }
    }
    const bool written = std::string_view(png).ends_with(".pam") ? write_pam_with_clear(png, pixels, n)
                                                                 : write_png_with_clear(png, pixels.data(), n, n);
    if (!written) {
        std::fprintf(stderr, "tiles: cannot write %s\n", png);
        return 1;
    }
    return 0;
}

void print_usage()
{
    std::fprintf(stderr,
                 "usage: tiles compile SRC DAT     write the tile file from its source\n"
                 "       tiles decompile DAT SRC   write the source of a tile file\n"
                 "       tiles sheet DAT PNG       draw all tiles into one picture\n"
                 "       tiles icon SIZE DAT PNG   draw the program's icon, SIZE pixels square\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "icon") == 0) {
        return draw_icon(argv[2], argv[3], argv[4]);
    }
    if (argc != 4) {
        print_usage();
        return 64;
    }
    std::string command = argv[1];
    if (command == "compile") {
        return compile_tiles(argv[2], argv[3]);
    }
    if (command == "decompile") {
        return decompile_tiles(argv[2], argv[3]);
    }
    if (command == "sheet") {
        return draw_sheet(argv[2], argv[3]);
    }
    print_usage();
    return 64;
}
