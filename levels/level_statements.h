// The statements of the level file in one table (each keyword, where its value starts, its range, its refusal, what it sets), and how its lines are read.
#pragma once
#include <cstdint>

#include "game/well.h"
#include "levels/level_table.h"
#include "levels/tile_file.h"

// What a statement sets in the record of the level being read, and in the
// settings the next levels start from.
enum class LevelField : uint8_t {
    ACCELERATION,  // aceleracion
    HEIGHT,        // altura: the rows of the next preset screen
    STAGE_NAME,    // nombre: the rest of the line names the level's stage
    ELEVATOR,      // elevador: its frequency, 0 for none
    DEFECTS,       // defectos: likewise
    LINES,         // lineas: to clear
    SPEED,         // velocidad: the file's 0 to 100 is the game's 0 to 600
    BACKGROUND,    // fondo: the background tile
    ZALDOR_PIECES, // zaldor: the piece set with the pieces of five
    TETRIS_PIECES, // tetris: the pieces of four alone
    LEVEL,         // nivel: the level the lines after it fill
    PRESET_SCREEN, // pantalla: a block of rows, as many as the last altura
};

// What the numbers in a refusal stand for, in order.
enum class RefusalNumbers : uint8_t {
    LINE_AND_LEVEL,
    LEVEL,
    LINE,
};

// A line is read in pieces of at most this many characters; the rest of a
// longer one is read as the next line, under the same number.
inline constexpr int LINE_PIECE_LENGTH = 89;
// A line beginning with this mark is a note to the reader.
inline constexpr char COMMENT_MARK = '#';
// A line beginning with this word ends the reading.
inline constexpr const char* END_KEYWORD = "fin";
// Once this many errors are counted, a line that is no statement ends the
// reading instead of being reported.
inline constexpr int32_t MAX_ERRORS = 25;

struct LevelStatement {
    // Lower case: a line is this statement when it begins with these
    // letters, in either case.
    const char* keyword;
    LevelField field;
    // Where the value starts in the line, leading blanks left out: one
    // character after the keyword. 0: the statement takes no value.
    uint8_t value_at;
    // The value it takes: a number, or for a name its length with the
    // newline. Anything else is refused and changes nothing.
    int32_t minimum;
    int32_t maximum;
    const char* refusal; // byte for byte
    RefusalNumbers refusal_numbers;
};

// Tried in this order; the first whose letters begin the line decides.
// clang-format off
inline constexpr LevelStatement LEVEL_STATEMENTS[] = {
    {"aceleracion", LevelField::ACCELERATION, 12, 0, 100,
     "Error linea %d: en valor de 'aceleración' -nivel %d- (0...100).\n", RefusalNumbers::LINE_AND_LEVEL},
    {"altura", LevelField::HEIGHT, 7, 0, WELL_ROWS,
     "Error: en valor de 'altura' -nivel %d- (0...20).\n", RefusalNumbers::LEVEL},
    {"nombre", LevelField::STAGE_NAME, 7, 0, NAME_LENGTH - 1,
     "Error linea %d: nombre de fase demasiado largo -nivel %d- (20 max.).\n", RefusalNumbers::LINE_AND_LEVEL},
    {"elevador", LevelField::ELEVATOR, 9, 0, 200,
     "Error linea %d: en valor de 'elevador' -nivel %d- (0 or 200).\n", RefusalNumbers::LINE_AND_LEVEL},
    {"defectos", LevelField::DEFECTS, 9, 0, 200,
     "Error linea %d: en valor de 'defectos' -nivel %d- (0 or 200).\n", RefusalNumbers::LINE_AND_LEVEL},
    {"lineas", LevelField::LINES, 7, 1, 60000,
     "Error lineas %d: en valor de 'lineas' -nivel %d- (1...60000).\n", RefusalNumbers::LINE_AND_LEVEL},
    {"velocidad", LevelField::SPEED, 10, 0, 100,
     "Error linea %d: en valor de 'velocidad' -nivel %d- (0...100).\n", RefusalNumbers::LINE_AND_LEVEL},
    {"fondo", LevelField::BACKGROUND, 6, 0, BACKGROUND_COUNT - 1,
     "Error linea %d: en valor de 'fondo' -nivel %d- (0...20).\n", RefusalNumbers::LINE_AND_LEVEL},
    {"zaldor", LevelField::ZALDOR_PIECES, 0, 0, 0, nullptr, RefusalNumbers::LINE},
    {"tetris", LevelField::TETRIS_PIECES, 0, 0, 0, nullptr, RefusalNumbers::LINE},
    {"nivel", LevelField::LEVEL, 6, 1, 150,
     "Error linea %d: en valor de nivel (1...150).\n", RefusalNumbers::LINE},
    {"pantalla", LevelField::PRESET_SCREEN, 0, 0, 0, nullptr, RefusalNumbers::LINE},
};
// clang-format on
