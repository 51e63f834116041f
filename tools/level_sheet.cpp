// Draws every level of a level file on one PNG sheet: its preset well in the game's tiles, its stage and its settings.
//
// Usage: level_sheet LEVELS.DAT EVGRAPH.DAT OUT.png
//
// The files are read by the game's own loader, which prints its messages as
// at start-up; a file with errors draws nothing and ends with status 1. Each
// level is painted into page 0 with the game's painters, as the well looks
// when the level starts (before the preset's full rows go), and the region is
// copied onto the sheet: three levels of a stage side by side, two stages to
// a row.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "display/graphics_setup.h"
#include "game/program.h"
#include "game/state.h"
#include "levels/level_table.h"
#include "platform/graphics.h"
#include "platform/png.h"
#include "tools/level_well.h"

namespace fs = std::filesystem;

namespace {

// The region of page 0 that makes one level's card: the well with its frame,
// a title line above it and the settings below it.
constexpr int CARD_X = 168;
constexpr int CARD_WIDTH = 168;
constexpr int CARD_HEIGHT = SCREEN_HEIGHT;
constexpr int STAGE_GAP = 16; // between two stages on a row
constexpr int STAGES_PER_ROW = 2;

// The loader reads both files from the current directory, under these names.
bool load_level_files(const fs::path& levels_path, const fs::path& tiles_path, int32_t& error_count)
{
    std::string dir_template = (fs::temp_directory_path() / "level_sheet-XXXXXX").string();
    std::vector<char> dir_name(dir_template.begin(), dir_template.end());
    dir_name.push_back('\0');
    if (mkdtemp(dir_name.data()) == nullptr) {
        std::fprintf(stderr, "level_sheet: cannot make a scratch directory\n");
        return false;
    }
    const fs::path dir = dir_name.data();
    std::error_code ec;
    fs::copy_file(levels_path, dir / "levels.dat", ec);
    if (!ec) {
        fs::copy_file(tiles_path, dir / "evgraph.dat", ec);
    }
    if (ec) {
        std::fprintf(stderr, "level_sheet: %s\n", ec.message().c_str());
        fs::remove_all(dir, ec);
        return false;
    }
    const fs::path previous_dir = fs::current_path();
    fs::current_path(dir);
    error_count = load_data_files();
    fs::current_path(previous_dir);
    fs::remove_all(dir, ec);
    return true;
}

void write_label(int x, int y, int colour, const char* text)
{
    setcolor(colour);
    outtextxy(x, y, text);
}

// One level on page 0: title, framed preset well, settings.
void draw_level_card(int n)
{
    setcolor(0);
    cleardevice();
    paint_level_well(n);
    const scrrec& s = scr[n];

    // The stored name keeps the newline of its line.
    char stage_name[NAME_LENGTH];
    std::snprintf(stage_name, sizeof stage_name, "%s", scrname[(n - 1) / 3]);
    stage_name[std::strcspn(stage_name, "\n")] = '\0';
    char text[64];
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    std::snprintf(text, sizeof text, "%d  %s", n, stage_name);
    write_label(CARD_X + 4, 4, 14, text);

    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    const int x = CARD_X + 8;
    std::snprintf(text, sizeof text, "LINES %u  SPEED %d", s.lineas, s.velocidad / 6);
    write_label(x, 288, 15, text);
    std::snprintf(text, sizeof text, "%s  ACCEL %u", s.juego == 255 ? "4 BRICKS" : "5 BRICKS", s.aceleracion);
    write_label(x, 302, 15, text);
    if (s.elevador == 1) {
        std::snprintf(text, sizeof text, "LIFT %u", s.freqelevador);
        write_label(x, 316, 11, text);
    } else {
        write_label(x, 316, 8, "LIFT OFF");
    }
    if (s.defectos == 1) {
        std::snprintf(text, sizeof text, "DEFECTS %u", s.freqdefectos);
        write_label(x + 80, 316, 13, text);
    } else {
        write_label(x + 80, 316, 8, "DEFECTS OFF");
    }
    std::snprintf(text, sizeof text, "BACKGROUND %u  PRESET %u", s.fondo, s.altura);
    write_label(x, 330, 7, text);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: level_sheet LEVELS.DAT EVGRAPH.DAT OUT.png\n");
        return 64;
    }
    const fs::path levels_path = fs::absolute(argv[1]);
    const fs::path tiles_path = fs::absolute(argv[2]);
    const char* out_path = argv[3];

    reset_game_state();
    e = 12;
    int32_t error_count = 0;
    if (!load_level_files(levels_path, tiles_path, error_count)) {
        return 1;
    }
    if (error_count > 0) {
        return 1;
    }
    if (opengraph() != 0) {
        return 2;
    }

    const int level_count = lastlevel - 1;
    const int stage_count = (level_count + 2) / 3;
    const int sheet_rows = (stage_count + STAGES_PER_ROW - 1) / STAGES_PER_ROW;
    const int stages_in_row = stage_count < STAGES_PER_ROW ? stage_count : STAGES_PER_ROW;
    const int sheet_width = stages_in_row * 3 * CARD_WIDTH + (stages_in_row - 1) * STAGE_GAP;
    const int sheet_height = sheet_rows * CARD_HEIGHT;
    std::vector<uint8_t> sheet(static_cast<size_t>(sheet_width) * static_cast<size_t>(sheet_height), 0);

    for (int n = 1; n <= level_count; n++) {
        draw_level_card(n);
        const int stage = (n - 1) / 3;
        const int x0 = (stage % STAGES_PER_ROW) * (3 * CARD_WIDTH + STAGE_GAP) + ((n - 1) % 3) * CARD_WIDTH;
        const int y0 = (stage / STAGES_PER_ROW) * CARD_HEIGHT;
        const uint8_t* p = page_pixels(0);
        for (int y = 0; y < CARD_HEIGHT; y++) {
            std::memcpy(
                &sheet[static_cast<size_t>(y0 + y) * static_cast<size_t>(sheet_width) + static_cast<size_t>(x0)],
                p + y * SCREEN_WIDTH + CARD_X, CARD_WIDTH);
        }
    }
    closegraph();

    if (!write_png(out_path, sheet.data(), sheet_width, sheet_height)) {
        std::fprintf(stderr, "level_sheet: cannot write %s\n", out_path);
        return 1;
    }
    std::printf("%d levels in %d stages: %s\n", level_count, stage_count, out_path);
    return 0;
}
