// The level data: the level file reader's messages and table, the tile file, the tile tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "game/program.h"
#include "game/state.h"
#include "levels/level_table.h"
#include "levels/loader.h"
#include "levels/readers.h"
#include "levels/tile_file.h"
#include "platform/textfile_control.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"

namespace {

const std::string WAIT_LINE = "WAIT A MOMENT.......\n";

struct Load {
    int32_t errors;
    std::string out;
};

// The level file read from memory, with no tile data.
Load load_text(const std::string& levels)
{
    testing::internal::CaptureStdout();
    int32_t n = load_from_memory(nullptr, 0, reinterpret_cast<const uint8_t*>(levels.data()), levels.size());
    return {n, testing::internal::GetCapturedStdout()};
}

// The whole loader on real files of a temporary folder; a null file is left out.
Load load_files(const TempFolder& folder, const std::string* tiles, const std::string* levels)
{
    if (tiles) {
        write_file(folder / "evgraph.dat", *tiles);
    }
    if (levels) {
        write_file(folder / "levels.dat", *levels);
    }
    // The current folder alone, as at start-up: a run earlier in this process
    // leaves the installed data in the list, which would hide a missing file.
    set_data_folders({""});
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    testing::internal::CaptureStdout();
    int32_t n = cargador();
    std::string out = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(before);
    return {n, out};
}

std::string repeat(const std::string& s, int times)
{
    std::string r;
    for (int i = 0; i < times; i++) {
        r += s;
    }
    return r;
}

// One row of a level's preset screen: '.' empty, a digit a brick, '?' anything else.
std::string row_text(int r, int level_number = 1)
{
    std::string s;
    for (int x = 0; x < 10; x++) {
        int c = scr[level_number].pantalla[r][x];
        s += c == 99 ? '.' : c <= 9 ? static_cast<char>('0' + c) : '?';
    }
    return s;
}

struct Case {
    const char* name;
    std::string file;
    std::string messages; // after the progress line
    int32_t errors;
};

// Every case is read from memory and from a real file; both must give the
// same messages, byte for byte.
TEST(Loader, MessagesByteForByte)
{
    const std::string long89(89, 'x');
    std::string unknown_reports;
    for (int i = 1; i <= 25; i++) {
        unknown_reports += "Error linea " + std::to_string(i) + ": comando desconocido... -nivel 1-.\n";
    }
    std::string range_reports;
    for (int i = 1; i <= 27; i++) {
        range_reports += "Error linea " + std::to_string(i) + ": en valor de 'fondo' -nivel 1- (0...20).\n";
    }
    const std::vector<Case> cases = {
        {"clean", "nivel 1\nlineas 3\n\nnivel 2\n", "", 0},
        {"every message, blank and comment lines counted",
         "aceleracion 101\n"
         "altura 21\n"
         "nombre 123456789012345678901\n"
         "\n"
         "elevador 201\n"
         "# a comment\n"
         "defectos -1\n"
         "lineas 0\n"
         "velocidad 101\n"
         "fondo 21\n"
         "nivel 151\n"
         "nivel 4\n"
         "altura 2\n"
         "pantalla\n"
         "\n"
         "12345\n"
         "0123456789\n"
         "sube\n",
         "Error linea 1: en valor de 'aceleración' -nivel 1- (0...100).\n"
         "Error: en valor de 'altura' -nivel 1- (0...20).\n"
         "Error linea 3: nombre de fase demasiado largo -nivel 1- (20 max.).\n"
         "Error linea 5: en valor de 'elevador' -nivel 1- (0 or 200).\n"
         "Error linea 7: en valor de 'defectos' -nivel 1- (0 or 200).\n"
         "Error lineas 8: en valor de 'lineas' -nivel 1- (1...60000).\n"
         "Error linea 9: en valor de 'velocidad' -nivel 1- (0...100).\n"
         "Error linea 10: en valor de 'fondo' -nivel 1- (0...20).\n"
         "Error linea 11: en valor de nivel (1...150).\n"
         "Error linea 16: 1ª linea de pantalla, inacabada -nivel 4-.\n"
         "Error linea 18: comando desconocido... -nivel 4-.\n",
         11},
        {"89 characters: one message, the newline comes as a blank line", long89 + "\nlineas 0\n",
         "Error linea 1: linea demasiado larga -nivel 1-.\n"
         "Error lineas 2: en valor de 'lineas' -nivel 1- (1...60000).\n",
         2},
        {"200 characters: two pieces reported, the third is a statement, one line number",
         std::string(178, 'a') + "fondo 30" + std::string(14, ' ') + "\n",
         "Error linea 1: linea demasiado larga -nivel 1-.\n"
         "Error linea 1: linea demasiado larga -nivel 1-.\n"
         "Error linea 1: en valor de 'fondo' -nivel 1- (0...20).\n",
         3},
        {"a long comment: the rest of it is a line of its own", "#" + std::string(88, 'c') + "lineas 0\n",
         "Error lineas 2: en valor de 'lineas' -nivel 1- (1...60000).\n", 1},
        {"last line without newline is a whole line", "nivel 2\nlineas 9", "", 0},
        {"last line of 89 characters without newline", long89, "Error linea 1: linea demasiado larga -nivel 1-.\n", 1},
        {"0x1A ends the data, also mid-line",
         "lineas 7\n\x1A"
         "lineas 0\n",
         "", 0},
        {"0x1A cuts a line: it is read as ended", "lineas 0\x1A\n",
         "Error lineas 1: en valor de 'lineas' -nivel 1- (1...60000).\n", 1},
        {"fin", "fondo 2\nfin\nlineas 0\n", "", 0},
        {"FIN", "FIN\nlineas 0\n", "", 0},
        {"final", "  Final de todo\nlineas 0\n", "", 0},
        {"fi is no end", "fi\n", "Error linea 1: comando desconocido... -nivel 1-.\n", 1},
        {"accented keyword is unknown", "aceleración 5\n", "Error linea 1: comando desconocido... -nivel 1-.\n", 1},
        {"30 unknown lines: 25 reported, the 26th ends the reading", repeat("sube\n", 30) + "fin\n", unknown_reports,
         25},
        {"27 range errors are all reported", repeat("fondo 99\n", 27) + "fin\n", range_reports, 27},
        {"short rows: end of data, and a piece of mostly blanks",
         "altura 2\npantalla\n" + std::string(85, ' ') + "1234\n12",
         "Error linea 3: 1ª linea de pantalla, inacabada -nivel 1-.\n"
         "Error linea 5: 2ª linea de pantalla, inacabada -nivel 1-.\n",
         2},
    };
    TempFolder folder;
    const std::string no_tiles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = WAIT_LINE + c.messages;
        empty_preset_screens();
        Load from_memory = load_text(c.file);
        EXPECT_EQ(from_memory.out, expected);
        EXPECT_EQ(from_memory.errors, c.errors);
        Load from_file = load_files(folder, &no_tiles, &c.file);
        EXPECT_EQ(from_file.out, expected);
        EXPECT_EQ(from_file.errors, c.errors);
    }
}

TEST(Loader, CarriageReturnsReadAsIfAbsent)
{
    std::string with_cr = "nivel 3\r\nnombre Gold Mine\r\naltura 1\r\npantalla\r\n\r\n12\r\nlineas 0\r\n";
    std::string without_cr;
    for (char c : with_cr) {
        if (c != '\r') {
            without_cr += c;
        }
    }
    empty_preset_screens();
    Load a = load_text(with_cr);
    std::string name_a = scrname[0];
    std::string row_a = row_text(19, 3);
    empty_preset_screens();
    Load b = load_text(without_cr);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.errors, 2);
    EXPECT_EQ(name_a, "Gold Mine\n");
    EXPECT_EQ(row_a, "12........");
    EXPECT_EQ(a.out,
              WAIT_LINE +
                  "Error linea 6: 1ª linea de pantalla, inacabada -nivel 3-.\n"
                  "Error lineas 7: en valor de 'lineas' -nivel 3- (1...60000).\n");
}

TEST(Loader, ErrorLimit)
{
    // Once 25 are counted, an unknown line ends the reading silently: the
    // "nivel" after it is never read.
    Load a = load_text(repeat("fondo 99\n", 25) + "sube\nnivel 9\n");
    EXPECT_EQ(a.errors, 25);
    EXPECT_EQ(lastlevel, 2);
    EXPECT_EQ(a.out.find("desconocido"), std::string::npos);
    // With 24 counted the unknown line is still the 25th report.
    Load b = load_text(repeat("fondo 99\n", 24) + "sube\nbaja\nnivel 9\n");
    EXPECT_EQ(b.errors, 25);
    EXPECT_EQ(lastlevel, 2);
    EXPECT_NE(b.out.find("Error linea 25: comando desconocido... -nivel 1-.\n"), std::string::npos);
}

TEST(Loader, LineNumbersAndErrorCountDoNotWrap)
{
    // 40000 would read as a negative count in 16 bits and let the game start.
    Load c = load_text(repeat("fondo 99\n", 40000));
    EXPECT_EQ(c.errors, 40000);
    const std::string last = "Error linea 40000: en valor de 'fondo' -nivel 1- (0...20).\n";
    ASSERT_GE(c.out.size(), last.size());
    EXPECT_EQ(c.out.substr(c.out.size() - last.size()), last);
}

// The same through the program's quick check: the total is printed and the
// run fails, where a 16-bit count would have let the game start.
TEST(Loader, ErrorTotalDoesNotWrap)
{
    DataFolder folder;
    write_file(folder / "levels.dat", repeat("fondo 99\n", 40000));
    const RunResult run = run_in_process({"--check"}, program_main);
    EXPECT_EQ(run.status, 1);
    const std::string total = "\nTotal errors : 40000 \n\n";
    ASSERT_GE(run.out.size(), total.size());
    EXPECT_EQ(run.out.substr(run.out.size() - total.size()), total);
}

TEST(Loader, NumbersAndRanges)
{
    struct NumberCase {
        std::string line;
        bool accepted;
        std::function<long()> field;
        long value;
    };
    auto field_lineas = [] { return long{scr[1].lineas}; };
    auto field_velocidad = [] { return long{scr[1].velocidad}; };
    auto field_fondo = [] { return long{scr[1].fondo}; };
    const std::vector<NumberCase> cases = {
        {"lineas 60000", true, field_lineas, 60000},
        {"lineas 60001", false, field_lineas, 5},
        {"lineas 0", false, field_lineas, 5},
        {"lineas 1", true, field_lineas, 1},
        {"lineas +12", true, field_lineas, 12},
        {"lineas -4", false, field_lineas, 5},
        {"lineas 4294967301", false, field_lineas, 5}, // 2^32 + 5 must not wrap to 5
        {"lineas 99999999999999999999999", false, field_lineas, 5},
        {"lineas -4294967295", false, field_lineas, 5},
        {"lineasx 7", true, field_lineas, 7},
        {"lineas5", false, field_lineas, 5},
        {"LiNeAs 9 and more", true, field_lineas, 9},
        {"lineas \t 33", true, field_lineas, 33},
        {"velocidad 100", true, field_velocidad, 600},
        {"velocidad 0", true, field_velocidad, 0},
        {"velocidad 101", false, field_velocidad, 0},
        {"fondo7", true, field_fondo, 0},
        {"fondo 20", true, field_fondo, 20},
        {"aceleracion 100", true, [] { return long{scr[1].aceleracion}; }, 100},
        {"altura 20", true, [] { return long{scr[1].altura}; }, 20},
        {"elevador 0", true, [] { return long{scr[1].elevador} * 1000 + scr[1].freqelevador; }, 255000},
        {"elevador 200", true, [] { return long{scr[1].elevador} * 1000 + scr[1].freqelevador; }, 1200},
        {"elevador 201", false, [] { return long{scr[1].elevador} * 1000 + scr[1].freqelevador; }, 255000},
        {"defectos 20", true, [] { return long{scr[1].defectos} * 1000 + scr[1].freqdefectos; }, 1020},
        {"zaldorxyz", true, [] { return long{scr[1].juego}; }, 1},
    };
    for (const NumberCase& n : cases) {
        SCOPED_TRACE(n.line);
        // The four-brick set first, so that "zaldor" shows its effect.
        Load c = load_text("tetris\n" + n.line + "\n");
        EXPECT_EQ(c.errors, n.accepted ? 0 : 1);
        EXPECT_EQ(n.field(), n.value);
    }
}

TEST(Loader, Names)
{
    empty_preset_screens();
    Load c = load_text("nombre Before\n"
                       "nivel 4\nnombre First\nnivel 6\nnombre 12345678901234567890\n"
                       "nivel 7\nnombre 123456789012345678901\nNIVEL 8\nnombre\n");
    EXPECT_EQ(c.errors, 1);
    EXPECT_STREQ(scrname[0], "Before\n");
    EXPECT_STREQ(scrname[1], "12345678901234567890\n");
    EXPECT_STREQ(scrname[2], "");
    EXPECT_EQ(lastlevel, 9);
}

TEST(Loader, InheritanceAndLevels)
{
    empty_preset_screens();
    Load c = load_text("lineas 20\nvelocidad 50\naceleracion 7\nfondo 5\ntetris\n"
                       "elevador 9\ndefectos 11\naltura 2\npantalla\n1111111111\n2222222222\n"
                       "nivel 3\n"
                       "pantalla\n3333333333\n4444444444\n");
    EXPECT_EQ(c.errors, 0);
    EXPECT_EQ(lastlevel, 4);
    const scrrec& one = scr[1];
    EXPECT_EQ(one.altura, 2);
    EXPECT_EQ(one.lineas, 20);
    EXPECT_EQ(one.velocidad, 300);
    EXPECT_EQ(one.aceleracion, 7);
    EXPECT_EQ(one.fondo, 5);
    EXPECT_EQ(one.juego, 255);
    EXPECT_EQ(one.elevador, 1);
    EXPECT_EQ(one.freqelevador, 9);
    EXPECT_EQ(one.defectos, 1);
    EXPECT_EQ(one.freqdefectos, 11);
    EXPECT_EQ(row_text(19, 1), "2222222222");
    // Level 2 is named by no line: plain defaults.
    const scrrec& two = scr[2];
    EXPECT_EQ(two.altura, 0);
    EXPECT_EQ(two.lineas, 5);
    EXPECT_EQ(two.velocidad, 0);
    EXPECT_EQ(two.aceleracion, 10);
    EXPECT_EQ(two.fondo, 0);
    EXPECT_EQ(two.juego, 1);
    EXPECT_EQ(two.elevador, 255);
    EXPECT_EQ(two.defectos, 255);
    // Level 3 inherits every setting; its block reads the two rows the
    // altura of level 1 gave.
    const scrrec& three = scr[3];
    EXPECT_EQ(three.lineas, 20);
    EXPECT_EQ(three.velocidad, 300);
    EXPECT_EQ(three.juego, 255);
    EXPECT_EQ(three.freqdefectos, 11);
    EXPECT_EQ(three.altura, 2);
    EXPECT_EQ(row_text(18, 3), "3333333333");
    EXPECT_EQ(row_text(19, 3), "4444444444");

    // Without a block of its own a level starts empty, even after "altura".
    load_text("altura 6\nnivel 2\n");
    EXPECT_EQ(scr[2].altura, 0);
    EXPECT_EQ(scr[1].altura, 6);

    struct LastLevelCase {
        std::string file;
        int lastlevel;
    };
    std::string thirty;
    for (int i = 1; i <= 30; i++) {
        thirty += "nivel " + std::to_string(i) + "\n";
    }
    const std::vector<LastLevelCase> last_levels = {
        {"lineas 9\n", 2}, {"nivel 5\nnivel 2\n", 3}, {thirty, 31}, {"nivel 150\n", 151}, {"nivel 7\nnivel 200\n", 8},
    };
    for (const LastLevelCase& u : last_levels) {
        load_text(u.file);
        EXPECT_EQ(lastlevel, u.lastlevel) << u.file;
    }
}

TEST(Loader, PresetScreens)
{
    empty_preset_screens();
    Load c = load_text("altura 3\npantalla\n0123456789\n..........\n12\n");
    EXPECT_EQ(c.out, WAIT_LINE + "Error linea 5: 3ª linea de pantalla, inacabada -nivel 1-.\n");
    EXPECT_EQ(row_text(17), "0123456789");
    EXPECT_EQ(row_text(18), "..........");
    EXPECT_EQ(row_text(19), "12........");

    // Leading blanks are no cells; blank lines are passed over; a "#" line is
    // a row; characters after the tenth are ignored.
    empty_preset_screens();
    c = load_text("altura 4\npantalla\n    123456\n\n#234567890\n 9.9.9.9.9.xyz\n\n"
                  "5555555555\nlineas 0\n");
    EXPECT_EQ(c.out,
              WAIT_LINE +
                  "Error linea 3: 1ª linea de pantalla, inacabada -nivel 1-.\n"
                  "Error lineas 9: en valor de 'lineas' -nivel 1- (1...60000).\n");
    EXPECT_EQ(row_text(16), "123456....");
    EXPECT_EQ(row_text(17), ".234567890");
    EXPECT_EQ(row_text(18), "9.9.9.9.9.");
    EXPECT_EQ(row_text(19), "5555555555");
    EXPECT_EQ(scr[1].altura, 4);

    // A row longer than 88 characters: the rest of the line is the next row.
    empty_preset_screens();
    c = load_text("altura 2\npantalla\n" + std::string(89, '1') + "2222222222\n");
    EXPECT_EQ(c.errors, 0);
    EXPECT_EQ(row_text(18), "1111111111");
    EXPECT_EQ(row_text(19), "2222222222");

    // A block cut short by the end of the data keeps its altura; the rows it
    // did not reach stay as they were.
    for (auto& r : scr[1].pantalla) {
        std::memset(r, 7, sizeof r);
    }
    c = load_text("altura 3\npantalla\n\n0000000000\n");
    EXPECT_EQ(c.errors, 0);
    EXPECT_EQ(scr[1].altura, 3);
    EXPECT_EQ(row_text(17), "0000000000");
    EXPECT_EQ(row_text(18), "7777777777");
    EXPECT_EQ(row_text(19), "7777777777");
}

TEST(Loader, MissingFiles)
{
    TempFolder folder;
    const std::string levels = "nivel 1\n";
    Load without_tiles = load_files(folder, nullptr, &levels);
    EXPECT_EQ(without_tiles.errors, 1);
    EXPECT_EQ(without_tiles.out, "\nError: Fichero EVGRAPH.DAT no encontrado.\n");

    TempFolder other;
    const std::string tiles(3264, 1);
    Load without_levels = load_files(other, &tiles, nullptr);
    EXPECT_EQ(without_levels.errors, 1);
    EXPECT_EQ(without_levels.out, "\nError: Fichero LEVELS.DAT no encontrado.\n");
}

TEST(Loader, TheGameFilesLoadWithoutErrors)
{
    DataFolder folder;
    empty_preset_screens();
    testing::internal::CaptureStdout();
    int32_t n = cargador();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, 0);
    EXPECT_EQ(out, WAIT_LINE);
    EXPECT_GE(lastlevel, 7);
    EXPECT_NE(scrname[0][0], '\0');
    EXPECT_NE(scrname[1][0], '\0');
}

// A tile stream of 32 records with no 0x0D or 0x1A.
std::string tile_records()
{
    std::string s;
    for (int i = 0; i < BACKGROUND_COUNT + BRICK_COUNT; i++) {
        for (int k = 0; k < TILE_BYTES; k++) {
            uint8_t b = static_cast<uint8_t>((i * 37 + k * 11) & 0xFF);
            if (b == 0x0D || b == 0x1A) {
                b = 0x20;
            }
            s += static_cast<char>(b);
        }
    }
    return s;
}

// Record i as loaded: the backgrounds first, then the bricks.
std::string loaded_record(int i)
{
    const uint8_t* record = i < BACKGROUND_COUNT ? bitnada[i] : bitbrick[i - BACKGROUND_COUNT];
    return std::string(reinterpret_cast<const char*>(record), TILE_BYTES);
}

// Fills the tiles with a byte no case loads, so that what a load leaves shows.
void soil_tiles()
{
    std::memset(bitnada, 0xEE, sizeof bitnada);
    std::memset(bitbrick, 0xEE, sizeof bitbrick);
}

TEST(TileFile, ReadAsText)
{
    TempFolder folder;
    const std::string levels = "nivel 1\n";
    const std::string clean = tile_records();
    const std::string zeros(TILE_BYTES, '\0');

    // Plain bytes; bytes after the 32nd record are ignored.
    std::string file = clean + "sobra";
    soil_tiles();
    EXPECT_EQ(load_files(folder, &file, &levels).errors, 0);
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(loaded_record(i), clean.substr(static_cast<size_t>(i * TILE_BYTES), TILE_BYTES)) << i;
    }

    // 0x0A written as 0x0D 0x0A: the same images, the records stay in step.
    file.clear();
    for (char c : clean) {
        file += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    ASSERT_GT(file.size(), clean.size());
    soil_tiles();
    load_files(folder, &file, &levels);
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(loaded_record(i), clean.substr(static_cast<size_t>(i * TILE_BYTES), TILE_BYTES)) << i;
    }

    // An image byte 0x0D in record 3 is dropped: the rest of that record and
    // every later one shift by one byte, and the last one runs out of data.
    file = clean;
    file[3 * TILE_BYTES + 50] = '\r';
    soil_tiles();
    load_files(folder, &file, &levels);
    EXPECT_EQ(loaded_record(2), clean.substr(2 * TILE_BYTES, TILE_BYTES));
    EXPECT_EQ(loaded_record(3), clean.substr(3 * TILE_BYTES, 50) + clean.substr(3 * TILE_BYTES + 51, 52));
    EXPECT_EQ(loaded_record(31), clean.substr(31 * TILE_BYTES + 1) + std::string(1, '\0'));

    // 0x1A in record 25: 0 to 24 whole, 25 up to it, 26 to 31 all zero.
    file = clean;
    file[25 * TILE_BYTES + 40] = '\x1A';
    soil_tiles();
    load_files(folder, &file, &levels);
    EXPECT_EQ(loaded_record(24), clean.substr(24 * TILE_BYTES, TILE_BYTES));
    EXPECT_EQ(loaded_record(25), clean.substr(25 * TILE_BYTES, 40) + std::string(TILE_BYTES - 40, '\0'));
    for (int i = 26; i < 32; i++) {
        EXPECT_EQ(loaded_record(i), zeros) << i;
    }

    // Short files: a 3-byte file, an empty one, and a missing one all leave
    // zeros wherever the data does not reach.
    file = "\x0B\r\x0B\x05";
    soil_tiles();
    EXPECT_EQ(load_files(folder, &file, &levels).errors, 0);
    EXPECT_EQ(loaded_record(0), std::string("\x0B\x0B\x05") + std::string(TILE_BYTES - 3, '\0'));
    for (int i = 1; i < 32; i++) {
        EXPECT_EQ(loaded_record(i), zeros) << i;
    }
    file.clear();
    soil_tiles();
    load_files(folder, &file, &levels);
    EXPECT_EQ(loaded_record(0), zeros);
    TempFolder without_tiles;
    soil_tiles();
    load_files(without_tiles, nullptr, &levels);
    EXPECT_EQ(loaded_record(0), zeros);
    EXPECT_EQ(loaded_record(31), zeros);
}

// A short tile file is read as far as it goes, as ever, and the game goes on
// as before (the same output and status), but the player is told, in one
// line on standard error, how much of it there is and which images it
// leaves blank: when playing and when checking the files alike.
TEST(TileFile, AShortFileIsToldOnStandardError)
{
    DataFolder d;
    const std::string whole = read_file(d / "evgraph.dat");
    ASSERT_EQ(whole.size(), 3264u) << "the built tile file has carriage returns or is damaged";
    const struct {
        size_t bytes;
        const char* told; // after "zaldor: evgraph.dat holds N of its 3264 bytes: "
    } cases[] = {
        {0, "backgrounds 0 to 20 and bricks 0 to 10 stay blank"},
        {1000, "background 9 is cut short, backgrounds 10 to 20 and bricks 0 to 10 stay blank"},
        {2142, "bricks 0 to 10 stay blank"},
        {3162, "brick 10 stays blank"},
        {3263, "brick 10 is cut short"},
        {3264, nullptr},
    };
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--check"}, std::vector<std::string>{"--headless", "--until", "3000"}}) {
        write_file(d / "evgraph.dat", whole);
        const RunResult full = run_in_process(args, program_main);
        for (const auto& c : cases) {
            const std::string name = args[0] + ", " + std::to_string(c.bytes) + " bytes";
            write_file(d / "evgraph.dat", whole.substr(0, c.bytes));
            const RunResult r = run_in_process(args, program_main);
            EXPECT_EQ(r.out, full.out) << name;
            EXPECT_EQ(r.status, full.status) << name;
            EXPECT_EQ(r.err,
                      c.told == nullptr ? ""
                                        : "zaldor: evgraph.dat holds " + std::to_string(c.bytes) +
                              " of its 3264 bytes: " + c.told + "\n")
                << name;
        }
    }
}

// The tile file read from memory agrees with the file reader.
TEST(TileFile, MemoryAndFileAgree)
{
    std::string data = tile_records();
    data.insert(700, "\r");
    data[3000] = '\x1A';
    TempFolder folder;
    const std::string levels;
    load_files(folder, &data, &levels);
    std::vector<std::string> from_file;
    for (int i = 0; i < 32; i++) {
        from_file.push_back(loaded_record(i));
    }
    testing::internal::CaptureStdout();
    load_from_memory(reinterpret_cast<const uint8_t*>(data.data()), data.size(), nullptr, 0);
    testing::internal::GetCapturedStdout();
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(loaded_record(i), from_file[static_cast<size_t>(i)]) << i;
    }
}

std::string tile_tool()
{
    return (std::filesystem::path(ZALDOR_TOOLS_DIR) / "tiles").string();
}

// Runs the tile tool with its standard error in the folder's file "stderr";
// gives its exit status, or -1 when it did not exit.
int run_tile_tool(const std::string& args, const TempFolder& folder)
{
    std::string command = "'" + tile_tool() + "' " + args + " 2>'" + (folder / "stderr") + "'";
    int r = std::system(command.c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

TEST(TileTool, RoundTrip)
{
    if (!std::filesystem::exists(tile_tool())) {
        GTEST_SKIP() << "the tile tool is not built";
    }
    TempFolder folder;
    const std::string source = std::string(ZALDOR_SOURCE_DIR) + "/data/tiles.txt";
    const std::string built = std::string(ZALDOR_DATA_DIR) + "/evgraph.dat";
    ASSERT_EQ(run_tile_tool("compile '" + source + "' '" + (folder / "a.dat") + "'", folder), 0);
    const std::string a = read_file(folder / "a.dat");
    EXPECT_EQ(a.size(), 32u * TILE_BYTES);
    EXPECT_EQ(a, read_file(built)) << "data/evgraph.dat is not built from data/tiles.txt";
    ASSERT_EQ(run_tile_tool("decompile '" + (folder / "a.dat") + "' '" + (folder / "b.txt") + "'", folder), 0);
    ASSERT_EQ(run_tile_tool("compile '" + (folder / "b.txt") + "' '" + (folder / "b.dat") + "'", folder), 0);
    EXPECT_EQ(read_file(folder / "b.dat"), a);

    // The planar layout: tile header 11, 11, then plane 3 first, leftmost
    // pixel in the top bit. Row 0 of the first tile set to colours 1, 2, 4, 8
    // and 15 at x = 0, 1, 2, 3 and 11.
    std::string text = read_file(folder / "b.txt");
    size_t p = text.find("[nada 0]");
    ASSERT_NE(p, std::string::npos);
    p = text.find('\n', p) + 1;
    p = text.find('\n', p) + 1;
    text.replace(p, 12, "1248000000 F");
    write_file(folder / "c.txt", text);
    EXPECT_NE(run_tile_tool("compile '" + (folder / "c.txt") + "' '" + (folder / "c.dat") + "'", folder), 0);
    text.replace(p, 12, "12480000000F");
    write_file(folder / "c.txt", text);
    ASSERT_EQ(run_tile_tool("compile '" + (folder / "c.txt") + "' '" + (folder / "c.dat") + "'", folder), 0);
    const std::string c = read_file(folder / "c.dat");
    const uint8_t expected[12] = {11, 0, 11, 0, 0x10, 0x10, 0x20, 0x10, 0x40, 0x10, 0x80, 0x10};
    EXPECT_EQ(c.substr(0, 12), std::string(reinterpret_cast<const char*>(expected), 12));

    // A row that would make byte 0x0D in plane 0 is refused, naming the tile
    // and the pixel, and no file is written.
    text.replace(p, 12, "000011010000");
    write_file(folder / "d.txt", text);
    EXPECT_NE(run_tile_tool("compile '" + (folder / "d.txt") + "' '" + (folder / "d.dat") + "'", folder), 0);
    const std::string error = read_file(folder / "stderr");
    EXPECT_NE(error.find("[nada 0]"), std::string::npos) << error;
    EXPECT_NE(error.find("(4,0)"), std::string::npos) << error;
    EXPECT_NE(error.find("0x0D"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "d.dat"));
}

// The shipped art: every tile 12 by 12; bricks 0 to 7 read as their colour
// family; backgrounds mostly black, so bricks stand out on them.
TEST(TileTool, ShippedArt)
{
    const std::string data = read_file(std::string(ZALDOR_DATA_DIR) + "/evgraph.dat");
    ASSERT_EQ(data.size(), 32u * TILE_BYTES);
    auto colour = [&](int t, int x, int y) {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(data.data()) + t * TILE_BYTES + 4 + y * 8;
        int c = 0;
        for (int p = 0; p < 4; p++) {
            if (r[(3 - p) * 2 + x / 8] & (0x80 >> (x % 8))) {
                c |= 1 << p;
            }
        }
        return c;
    };
    for (int t = 0; t < 32; t++) {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(data.data()) + t * TILE_BYTES;
        EXPECT_EQ(r[0] + 256 * r[1], 11) << t;
        EXPECT_EQ(r[2] + 256 * r[3], 11) << t;
        int count[16] = {};
        for (int y = 0; y < 12; y++) {
            for (int x = 0; x < 12; x++) {
                count[colour(t, x, y)]++;
            }
        }
        if (t < BACKGROUND_COUNT) {
            EXPECT_GE(count[0], 72) << "background " << t << " is too busy";
            for (int c = 9; c < 16; c++) {
                EXPECT_LE(count[c], 2) << "background " << t << " has bright colour " << c;
            }
        } else if (t - BACKGROUND_COUNT < 8) {
            int k = t - BACKGROUND_COUNT;
            int family = k == 6 ? count[6] + count[14] : count[k] + count[k + 8];
            EXPECT_GE(family, 72) << "brick " << k << " does not read as its colour";
        }
    }
}

} // namespace
