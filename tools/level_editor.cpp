// The browser level editor's own C++: the game's start-up loading over the text being edited, and its wells and tiles drawn by the game's painters.
//
// Built by emscripten into level_editor.js and .wasm beside the game's page;
// editor.js calls the functions below. The tile file and the campaign's level
// file are embedded at /evgraph.dat and /campaign/levels.dat.
#include <cstdint>
#include <cstdio>
#include <string>

#include "display/cells.h"
#include "display/graphics_setup.h"
#include "game/program.h"
#include "game/state.h"
#include "game/well.h"
#include "levels/level_table.h"
#include "levels/tile_file.h"
#include "platform/graphics.h"
#include "platform/palette.h"
#include "tools/level_well.h"

namespace {

constexpr int TILE_COUNT = BACKGROUND_COUNT + LASTING_BRICK + 1;

// What the last check printed, byte for byte.
std::string messages;
uint8_t well_picture[WELL_FRAME_WIDTH * WELL_FRAME_HEIGHT * 4];
uint8_t tiles_picture[TILE_COUNT * CELL_SIZE * CELL_SIZE * 4];
constexpr int RECORD_SETTINGS = 10;
int32_t record_values[RECORD_SETTINGS + WELL_ROWS * WELL_COLUMNS];

// Where editor.js finds the pictures' sizes and the well's cells in them.
const int32_t LAYOUT[] = {
    WELL_FRAME_WIDTH, WELL_FRAME_HEIGHT, WELL_CELLS_X - WELL_FRAME_X, WELL_CELLS_Y - WELL_FRAME_Y, CELL_SIZE,
    BACKGROUND_COUNT, TILE_COUNT,
};

bool drawing_open = false;

void open_drawing()
{
    if (!drawing_open) {
        reset_game_state();
        e = 12;
        drawing_open = opengraph() == 0;
    }
}

// A region of page 0 as RGBA.
void copy_region(int x0, int y0, int width, int height, uint8_t* rgba)
{
    const uint8_t* page = page_pixels(0);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const uint8_t* colour = PALETTE[page[(y0 + y) * SCREEN_WIDTH + x0 + x] & 15];
            uint8_t* p = rgba + 4 * (y * width + x);
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
            p[3] = 255;
        }
    }
}

}

extern "C" {

// Reads the bytes as levels.dat beside the tile file with the game's own
// start-up loading, the way "zaldor --check" reads a folder; what it prints
// is kept for editor_messages. Returns the error count.
int32_t editor_check(const uint8_t* bytes, uint32_t length)
{
    open_drawing();
    std::FILE* level_file = std::fopen("levels.dat", "wb");
    if (level_file == nullptr) {
        return -1;
    }
    std::fwrite(bytes, 1, length, level_file);
    std::fclose(level_file);

    // The loader prints on standard output; a file catches it whole.
    if (std::freopen("messages.txt", "w", stdout) == nullptr) {
        return -1;
    }
    const int32_t error_count = load_data_files();
    std::fflush(stdout);
    // A huge file need not stay in memory once read.
    std::remove("levels.dat");

    messages.clear();
    if (std::FILE* printed = std::fopen("messages.txt", "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, printed)) > 0) {
            messages.append(buffer, n);
        }
        std::fclose(printed);
    }
    return error_count;
}

const char* editor_messages()
{
    return messages.data();
}

uint32_t editor_messages_length()
{
    return static_cast<uint32_t>(messages.size());
}

// The closing level of the last check; the levels before it are the file's.
int32_t editor_closing_level()
{
    return lastlevel;
}

// Level n's record as the last check left it, for the page to compare with
// its own reading: altura, elevador, freqelevador, defectos, freqdefectos,
// lineas, velocidad, fondo, juego, aceleracion, then the 200 cells of
// pantalla row by row.
const int32_t* editor_level_record(int32_t n)
{
    if (n < 0 || n >= RECORD_COUNT) {
        n = 0;
    }
    const scrrec& r = scr[n];
    const int32_t settings[RECORD_SETTINGS] = {
        r.altura, r.elevador,  r.freqelevador, r.defectos, r.freqdefectos,
        r.lineas, r.velocidad, r.fondo,        r.juego,    r.aceleracion,
    };
    for (int i = 0; i < RECORD_SETTINGS; i++) {
        record_values[i] = settings[i];
    }
    for (int row = 0; row < WELL_ROWS; row++) {
        for (int column = 0; column < WELL_COLUMNS; column++) {
            record_values[RECORD_SETTINGS + row * WELL_COLUMNS + column] = r.pantalla[row][column];
        }
    }
    return record_values;
}

// The stored name of a stage (0 for the first), with the newline of its line.
const char* editor_stage_name(int32_t stage)
{
    return stage >= 0 && stage < NAME_COUNT ? scrname[stage] : "";
}

const int32_t* editor_layout()
{
    return LAYOUT;
}

// Level n's well as the last check read it, RGBA, the frame included.
const uint8_t* editor_draw_well(int32_t n)
{
    open_drawing();
    if (n < 1 || n > 151) {
        n = 1;
    }
    setcolor(0);
    cleardevice();
    paint_level_well(n);
    copy_region(WELL_FRAME_X, WELL_FRAME_Y, WELL_FRAME_WIDTH, WELL_FRAME_HEIGHT, well_picture);
    return well_picture;
}

// Every background, then the bricks 0 to 9, side by side, RGBA.
const uint8_t* editor_draw_tiles()
{
    open_drawing();
    setcolor(0);
    cleardevice();
    for (int i = 0; i < BACKGROUND_COUNT; i++) {
        putimage(i * CELL_SIZE, 0, bitnada[i], 0, TILE_BYTES);
    }
    for (int16_t code = 0; code <= LASTING_BRICK; code++) {
        pintaladrillo(static_cast<int16_t>(BACKGROUND_COUNT + code), 0, code);
    }
    copy_region(0, 0, TILE_COUNT * CELL_SIZE, CELL_SIZE, tiles_picture);
    return tiles_picture;
}
}
