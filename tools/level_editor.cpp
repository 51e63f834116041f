// The browser level editor's own C++: the game's start-up loading over the text being edited, and its wells and tiles drawn by the game's painters.
//
// Built by emscripten into level_editor.js and .wasm beside the game's page;
// editor.js calls the functions below. The tile file and the campaign's level
// file are embedded at /evgraph.dat and /campaign/levels.dat.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "display/cells.h"
#include "display/graphics_setup.h"
#include "game/falling_piece.h"
#include "game/level_play.h"
#include "game/line_clearing.h"
#include "game/pieces.h"
#include "game/program.h"
#include "game/state.h"
#include "game/well.h"
#include "levels/level_statements.h"
#include "levels/level_table.h"
#include "levels/tile_file.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/palette.h"
#include "platform/random.h"
#include "tools/level_well.h"

namespace {

constexpr int TILE_COUNT = BACKGROUND_COUNT + LASTING_BRICK + 1;

// What the last check printed, byte for byte.
std::string messages;
uint8_t well_picture[WELL_FRAME_WIDTH * WELL_FRAME_HEIGHT * 4];
uint8_t tiles_picture[TILE_COUNT * CELL_SIZE * CELL_SIZE * 4];
constexpr int RECORD_SETTINGS = 10;
// The last record: the closing level after the highest the file may write.
constexpr int CLOSING_RECORD = RECORD_COUNT - 1;
int32_t record_values[RECORD_SETTINGS + WELL_ROWS * WELL_COLUMNS];

// Where editor.js finds the pictures' sizes and the well's cells in them.
const int32_t LAYOUT[] = {
    WELL_FRAME_WIDTH, WELL_FRAME_HEIGHT, WELL_CELLS_X - WELL_FRAME_X, WELL_CELLS_Y - WELL_FRAME_Y, CELL_SIZE,
    BACKGROUND_COUNT, TILE_COUNT,
};

bool drawing_open = false;

// What a statement sets, by the page's name for it.
const char* field_name(LevelField field)
{
    switch (field) {
    case LevelField::ACCELERATION:
        return "acceleration";
    case LevelField::HEIGHT:
        return "height";
    case LevelField::STAGE_NAME:
        return "stageName";
    case LevelField::ELEVATOR:
        return "elevator";
    case LevelField::DEFECTS:
        return "defects";
    case LevelField::LINES:
        return "lines";
    case LevelField::SPEED:
        return "speed";
    case LevelField::BACKGROUND:
        return "background";
    case LevelField::ZALDOR_PIECES:
        return "zaldorPieces";
    case LevelField::TETRIS_PIECES:
        return "tetrisPieces";
    case LevelField::LEVEL:
        return "level";
    case LevelField::PRESET_SCREEN:
        return "presetScreen";
    }
    return "";
}

const char* refusal_numbers_name(RefusalNumbers numbers)
{
    switch (numbers) {
    case RefusalNumbers::LINE_AND_LEVEL:
        return "lineAndLevel";
    case RefusalNumbers::LEVEL:
        return "level";
    case RefusalNumbers::LINE:
        return "line";
    }
    return "";
}

constexpr int STATEMENT_COUNT = static_cast<int>(std::size(LEVEL_STATEMENTS));
constexpr int RULES_HEAD = 8;
constexpr int STATEMENT_VALUES = 7;
int32_t level_file_rules[RULES_HEAD + STATEMENT_COUNT * STATEMENT_VALUES];

// A string for the page, as the address it reads it from (wasm32's
// addresses fit); 0 for none.
int32_t address_of(const char* text)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(text));
}

// The designer's numbers of a level, in this order (editor_level_numbers).
enum Number {
    PRESET_ROWS,   // rows of the preset holding a brick
    REMOVED_ROWS,  // full rows the set-up removes
    START_ROWS,    // the pile's height once set up
    PIECE_KINDS,   // pieces the level's set may bring
    BLOCKED_KINDS, // of those, how many find no room to enter
    START_SPEED,   // the game's speed (0 to 600) as the level starts
    START_ROW_MS,  // a row's fall then, in ms of game time
    SPEED_10,      // the speed after 10 landings without a clear, and a row's fall then
    ROW_MS_10,
    SPEED_50,
    ROW_MS_50,
    SPEED_100,
    ROW_MS_100,
    ELEVATOR_LANDINGS, // landings without a clear before the elevator's push, 0 when off
    ELEVATOR_MS,       // game time of those landings' falls
    NUMBER_COUNT,
};
int32_t numbers[NUMBER_COUNT];
// Landings run to measure the speed: the fall of the 101st shows the speed after 100.
constexpr int MEASURED_LANDINGS = 101;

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

// Level n's data taken as the game takes it, and its well set up as the
// level's start does: the preset's rows copied in, its full rows removed and
// its lasting bricks settled by the game's own clearing, repainted into the
// well. Returns the rows removed.
int32_t set_up_well(int32_t n)
{
    level = static_cast<uint8_t>(n);
    datosdenivel();
    for (int r = 0; r < WELL_ROWS; r++) {
        for (int c = 0; c < WELL_COLUMNS; c++) {
            matriz[r][c] = r >= WELL_ROWS - height ? static_cast<int8_t>(scr[level].pantalla[r][c]) : EMPTY;
        }
    }
    int32_t removed = 0;
    for (int16_t cleared = borralineas(); cleared != 0; cleared = borralineas()) {
        removed += cleared;
    }
    return removed;
}

int32_t filled_rows()
{
    int32_t rows = 0;
    for (const auto& row : matriz) {
        for (int8_t cell : row) {
            if (cell != EMPTY) {
                rows++;
                break;
            }
        }
    }
    return rows;
}

// The pieces the level's set draws and, in the well as set up, how many of
// them have no room where a new piece enters: drawn first, the game is over.
void count_entries()
{
    bool seen[PIECE_COUNT] = {};
    for (int32_t r = 0; r < 32768; r++) {
        seen[piece_from_random(static_cast<int16_t>(r))] = true;
    }
    numbers[PIECE_KINDS] = 0;
    numbers[BLOCKED_KINDS] = 0;
    for (int16_t m = 0; m < PIECE_COUNT; m++) {
        if (seen[m]) {
            numbers[PIECE_KINDS]++;
            numbers[BLOCKED_KINDS] += chocapieza(m, 0, 4, 0) != 0;
        }
    }
}

// Lets the game's own falling piece land again and again, untouched, each
// through an emptied well, with the level's speed and acceleration and no
// defects: the speed after each landing is the game's, and so is the time
// a row's fall takes, read from its clock.
void measure_landings(int32_t n)
{
    level = static_cast<uint8_t>(n);
    seed_random(1);
    datosdenivel();
    faulties = 255;
    typefaulties = 255;
    const int32_t elevator = lift == 1 ? freqlift : 0;
    numbers[ELEVATOR_LANDINGS] = elevator;
    numbers[ELEVATOR_MS] = 0;
    int64_t total_ms = 0;
    for (int32_t landings = 0; landings < MEASURED_LANDINGS || landings < elevator; landings++) {
        for (auto& row : matriz) {
            for (int8_t& cell : row) {
                cell = EMPTY;
            }
        }
        const int32_t speed_before = speed;
        const int64_t start = game_time();
        caeunapieza();
        const int64_t fall_ms = game_time() - start;
        total_ms += fall_ms;
        const auto row_ms = static_cast<int32_t>(fall_ms / (landed_row + 1));
        if (landings == 0 || landings == 10 || landings == 50 || landings == 100) {
            const int at = landings == 0 ? START_SPEED
                : landings == 10         ? SPEED_10
                : landings == 50         ? SPEED_50
                                         : SPEED_100;
            numbers[at] = speed_before;
            numbers[at + 1] = row_ms;
        }
        if (landings + 1 == elevator) {
            numbers[ELEVATOR_MS] = static_cast<int32_t>(total_ms);
        }
    }
}

}

namespace {

// Level n's well, RGBA, the frame included: as written, or set up as the
// level's start does it, through the game's own code.
const uint8_t* draw_level_well(int32_t n, bool as_it_starts)
{
    open_drawing();
    if (n < 1 || n > CLOSING_RECORD) {
        n = 1;
    }
    setcolor(0);
    cleardevice();
    paint_level_well(n);
    if (as_it_starts) {
        set_up_well(n);
        pintazaldor();
    }
    copy_region(WELL_FRAME_X, WELL_FRAME_Y, WELL_FRAME_WIDTH, WELL_FRAME_HEIGHT, well_picture);
    return well_picture;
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

// The level file's rules as the loader keeps them, so the page reads the
// file by the loader's own table: the well's rows, columns and empty cell,
// the length of a line's pieces, the comment mark, the end's keyword, the
// errors that end the reading, the number of statements, then each
// statement in the order the loader tries them: its keyword, what it sets,
// where its value starts, its range, its refusal (0 for none) and what the
// refusal's numbers are. Texts are given as the addresses of their strings.
const int32_t* editor_level_file_rules()
{
    int32_t* at = level_file_rules;
    *at++ = WELL_ROWS;
    *at++ = WELL_COLUMNS;
    *at++ = EMPTY;
    *at++ = LINE_PIECE_LENGTH;
    *at++ = COMMENT_MARK;
    *at++ = address_of(END_KEYWORD);
    *at++ = MAX_ERRORS;
    *at++ = STATEMENT_COUNT;
    for (const LevelStatement& s : LEVEL_STATEMENTS) {
        *at++ = address_of(s.keyword);
        *at++ = address_of(field_name(s.field));
        *at++ = s.value_at;
        *at++ = s.minimum;
        *at++ = s.maximum;
        *at++ = address_of(s.refusal);
        *at++ = address_of(refusal_numbers_name(s.refusal_numbers));
    }
    return level_file_rules;
}

// Level n's well as the last check read it.
const uint8_t* editor_draw_well(int32_t n)
{
    return draw_level_well(n, false);
}

// Level n's well as the player first sees it.
const uint8_t* editor_draw_start(int32_t n)
{
    return draw_level_well(n, true);
}

// What a designer balances in level n, as the game plays it (the Number
// list above). The preset's numbers are cheap; the speeds come from a
// hundred landings, so the page asks for them only when asked to.
const int32_t* editor_level_numbers(int32_t n, int32_t with_speeds)
{
    open_drawing();
    if (n < 1 || n > CLOSING_RECORD) {
        n = 1;
    }
    level = static_cast<uint8_t>(n);
    datosdenivel();
    numbers[PRESET_ROWS] = 0;
    for (int r = WELL_ROWS - height; r < WELL_ROWS; r++) {
        for (int c = 0; c < WELL_COLUMNS; c++) {
            if (scr[n].pantalla[r][c] != EMPTY) {
                numbers[PRESET_ROWS]++;
                break;
            }
        }
    }
    numbers[REMOVED_ROWS] = set_up_well(n);
    numbers[START_ROWS] = filled_rows();
    count_entries();
    if (with_speeds != 0) {
        measure_landings(n);
    }
    return numbers;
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
