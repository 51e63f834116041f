// The loader: the tile file, the record defaults, then the statements of the level file.
#include "levels/loader.h"

#include <cstring>

#include "game/state.h"
#include "levels/level_statements.h"
#include "levels/level_table.h"
#include "levels/readers.h"
#include "levels/tile_file.h"
#include "platform/console.h"
#include "platform/textfile.h"

namespace {

// A piece of a line and the terminating zero.
constexpr int LINE_PIECE_SIZE = LINE_PIECE_LENGTH + 1;

char line_piece[LINE_PIECE_SIZE];
// The piece without its leading blanks and tabs.
const char* line_text;
int line_length;
// 32 bits, so that no file, however long or faulty, wraps them.
int32_t line_number;
int32_t error_count;
uint8_t current_level;
// The current value of the ten settings; a "nivel" line starts its record
// from them.
scrrec current_settings;

// False when the data is exhausted.
bool read_line()
{
    int n = read_line_piece(line_piece, LINE_PIECE_SIZE);
    if (n <= 0) {
        return false;
    }
    if (n > LINE_PIECE_SIZE - 1) {
        n = LINE_PIECE_SIZE - 1;
    }
    line_number++;
    // Only the end of the data stops a piece short of 89 characters without
    // its newline: that last line is read as if its editor had ended it.
    if (n < LINE_PIECE_SIZE - 1 && line_piece[n - 1] != '\n') {
        line_piece[n++] = '\n';
    }
    line_piece[n] = '\0';
    int i = 0;
    while (i < n && (line_piece[i] == ' ' || line_piece[i] == '\t')) {
        i++;
    }
    line_text = line_piece + i;
    line_length = n - i;
    return true;
}

bool is_only_newline()
{
    return line_length == 1 && line_text[0] == '\n';
}

bool ends_with_newline()
{
    return line_length > 0 && line_text[line_length - 1] == '\n';
}

// Case is ignored for the letters A to Z only.
bool starts_with(const char* keyword)
{
    int k = static_cast<int>(std::strlen(keyword));
    if (line_length < k) {
        return false;
    }
    for (int i = 0; i < k; i++) {
        char c = line_text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != keyword[i]) {
            return false;
        }
    }
    return true;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal reading from an offset as the C library's strtol does it. Digits
// beyond 32 bits stop growing the value but keep it beyond every range, so a
// huge number is out of range and never wraps into it.
int64_t read_number(int offset)
{
    int i = offset;
    while (i < line_length && is_space(line_text[i])) {
        i++;
    }
    bool negative = false;
    if (i < line_length && (line_text[i] == '+' || line_text[i] == '-')) {
        negative = line_text[i] == '-';
        i++;
    }
    int64_t v = 0;
    while (i < line_length && line_text[i] >= '0' && line_text[i] <= '9') {
        if (v <= INT32_MAX) {
            v = v * 10 + (line_text[i] - '0');
        }
        i++;
    }
    return negative ? -v : v;
}

bool in_range(int64_t v, int64_t minimum, int64_t maximum)
{
    return v >= minimum && v <= maximum;
}

void refuse(const LevelStatement& s)
{
    switch (s.refusal_numbers) {
    case RefusalNumbers::LINE_AND_LEVEL:
        console_print(s.refusal, line_number, current_level);
        break;
    case RefusalNumbers::LEVEL:
        console_print(s.refusal, current_level);
        break;
    case RefusalNumbers::LINE:
        console_print(s.refusal, line_number);
        break;
    }
    error_count++;
}

void set_stage_name(const LevelStatement& s)
{
    int n = line_length > s.value_at ? line_length - s.value_at : 0;
    if (!in_range(n, s.minimum, s.maximum)) {
        refuse(s);
        return;
    }
    char* name = scrname[(current_level - 1) / 3];
    std::memcpy(name, line_text + s.value_at, static_cast<size_t>(n));
    name[n] = '\0';
}

// A setting of a record, from a value in its statement's range.
void set_field(scrrec& r, LevelField field, int64_t v)
{
    switch (field) {
    case LevelField::ACCELERATION:
        r.aceleracion = static_cast<uint8_t>(v);
        break;
    case LevelField::HEIGHT:
        r.altura = static_cast<uint8_t>(v);
        break;
    case LevelField::ELEVATOR:
        r.elevador = v != 0 ? 1 : 255;
        r.freqelevador = static_cast<uint8_t>(v);
        break;
    case LevelField::DEFECTS:
        r.defectos = v != 0 ? 1 : 255;
        r.freqdefectos = static_cast<uint8_t>(v);
        break;
    case LevelField::LINES:
        r.lineas = static_cast<uint16_t>(v);
        break;
    case LevelField::SPEED:
        // The file speaks 0 to 100; the game runs on 0 to 600.
        r.velocidad = static_cast<int16_t>(v * 6);
        break;
    case LevelField::BACKGROUND:
        r.fondo = static_cast<uint8_t>(v);
        break;
    case LevelField::ZALDOR_PIECES:
        r.juego = 1;
        break;
    case LevelField::TETRIS_PIECES:
        r.juego = 255;
        break;
    case LevelField::STAGE_NAME:
    case LevelField::LEVEL:
    case LevelField::PRESET_SCREEN:
        break;
    }
}

void begin_level_record(uint8_t v)
{
    current_level = v;
    scrrec& r = scr[v];
    // The preset screen is never inherited: only a block of its own gives one.
    r.altura = 0;
    r.elevador = current_settings.elevador;
    r.freqelevador = current_settings.freqelevador;
    r.defectos = current_settings.defectos;
    r.freqdefectos = current_settings.freqdefectos;
    r.lineas = current_settings.lineas;
    r.velocidad = current_settings.velocidad;
    r.fondo = current_settings.fondo;
    r.juego = current_settings.juego;
    r.aceleracion = current_settings.aceleracion;
}

// The rows of a screen block, as many as the current altura; false when the
// data ends inside it.
bool read_preset_screen()
{
    uint8_t a = current_settings.altura;
    scrrec& r = scr[current_level];
    for (int row = WELL_ROWS - a; row < WELL_ROWS; row++) {
        do {
            if (!read_line()) {
                r.altura = a;
                return false;
            }
        } while (is_only_newline());
        for (int x = 0; x < WELL_COLUMNS; x++) {
            // A row whose text stops before ten characters is short, newline or not.
            char c = x < line_length ? line_text[x] : '\n';
            if (c == '\n') {
                console_print("Error linea %d: %dª linea de pantalla, inacabada -nivel %d-.\n", line_number,
                              row - (WELL_ROWS - a) + 1, current_level);
                error_count++;
                for (; x < WELL_COLUMNS; x++) {
                    r.pantalla[row][x] = EMPTY;
                }
                break;
            }
            r.pantalla[row][x] = c >= '0' && c <= '9' ? static_cast<uint8_t>(c - '0') : EMPTY;
        }
    }
    r.altura = a;
    return true;
}

// One statement; false when the reading must end.
bool run_statement(const LevelStatement& s)
{
    if (s.field == LevelField::PRESET_SCREEN) {
        return read_preset_screen();
    }
    if (s.field == LevelField::STAGE_NAME) {
        set_stage_name(s);
        return true;
    }
    const int64_t v = s.value_at != 0 ? read_number(s.value_at) : 0;
    if (s.value_at != 0 && !in_range(v, s.minimum, s.maximum)) {
        refuse(s);
    } else if (s.field == LevelField::LEVEL) {
        begin_level_record(static_cast<uint8_t>(v));
    } else {
        set_field(scr[current_level], s.field, v);
        set_field(current_settings, s.field, v);
    }
    return true;
}

} // namespace

int32_t read_open_level_file()
{
    line_number = 0;
    error_count = 0;
    current_level = 1;
    // Every record holds the defaults when the reading starts; entry 0 is
    // never written by the file.
    current_settings = scr[0];
    console_print("WAIT A MOMENT.......\n");
    while (read_line()) {
        if (is_only_newline() || (line_length > 0 && line_text[0] == COMMENT_MARK)) {
            continue;
        }
        if (!ends_with_newline()) {
            console_print("Error linea %d: linea demasiado larga -nivel %d-.\n", line_number, current_level);
            error_count++;
            // The rest of the line comes next under the same number.
            line_number--;
            continue;
        }
        const LevelStatement* statement = nullptr;
        for (const LevelStatement& s : LEVEL_STATEMENTS) {
            if (starts_with(s.keyword)) {
                statement = &s;
                break;
            }
        }
        if (statement == nullptr) {
            if (starts_with(END_KEYWORD) || error_count >= MAX_ERRORS) {
                break;
            }
            console_print("Error linea %d: comando desconocido... -nivel %d-.\n", line_number, current_level);
            error_count++;
            continue;
        }
        if (!run_statement(*statement)) {
            break;
        }
    }
    lastlevel = static_cast<uint8_t>(current_level + 1);
    return error_count;
}

int32_t cargador()
{
    if (!read_tile_file()) {
        return 1;
    }
    set_default_settings();
    if (!open_text_file("levels.dat")) {
        console_print("\nError: Fichero LEVELS.DAT no encontrado.\n");
        return 1;
    }
    int32_t n = read_open_level_file();
    close_text_file();
    return n;
}

int32_t load_from_memory(const uint8_t* tile_data, size_t tile_size, const uint8_t* level_data, size_t level_size)
{
    clear_tiles();
    open_text_bytes(tile_data, tile_size);
    read_open_tile_file();
    set_default_settings();
    open_text_bytes(level_data, level_size);
    int32_t n = read_open_level_file();
    close_text_file();
    return n;
}
