// The level data: the level file reader's messages and table, the tile file, the tile tool.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/run_in_process.h"
#include "game/state.h"
#include "levels/loader.h"
#include "levels/readers.h"
#include "levels/tile_file.h"
#include "levels/level_table.h"

namespace {

const std::string ESPERA = "WAIT A MOMENT.......\n";

struct Carga {
    int32_t errores;
    std::string salida;
};

// The level file read from memory, with no tile data.
Carga cargatexto(const std::string& niveles)
{
    testing::internal::CaptureStdout();
    int32_t n = load_from_memory(nullptr, 0, reinterpret_cast<const uint8_t*>(niveles.data()),
                                niveles.size());
    return {n, testing::internal::GetCapturedStdout()};
}

// The whole loader on real files of a scratch directory; an empty optional
// file is left out.
Carga cargaficheros(const Carpeta& dir, const std::string* losetas, const std::string* niveles)
{
    if (losetas) {
        escribefichero(dir / "evgraph.dat", *losetas);
    }
    if (niveles) {
        escribefichero(dir / "levels.dat", *niveles);
    }
    std::filesystem::path antes = std::filesystem::current_path();
    std::filesystem::current_path(dir.ruta());
    testing::internal::CaptureStdout();
    int32_t n = cargador();
    std::string salida = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(antes);
    return {n, salida};
}

std::string repite(const std::string& s, int veces)
{
    std::string r;
    for (int i = 0; i < veces; i++) {
        r += s;
    }
    return r;
}

std::string fila(int r, int nivel = 1)
{
    std::string s;
    for (int x = 0; x < 10; x++) {
        int c = scr[nivel].pantalla[r][x];
        s += c == 99 ? '.' : c <= 9 ? static_cast<char>('0' + c) : '?';
    }
    return s;
}

struct Caso {
    const char* nombre;
    std::string fichero;
    std::string mensajes;  // after the progress line
    int32_t errores;
};

// Every case is read from memory and from a real file; both must give the
// same messages, byte for byte.
TEST(Cargador, MensajesByteAByte)
{
    const std::string largo89(89, 'x');
    std::string desconocidos;
    for (int i = 1; i <= 25; i++) {
        desconocidos += "Error linea " + std::to_string(i) + ": comando desconocido... -nivel 1-.\n";
    }
    std::string fondos;
    for (int i = 1; i <= 27; i++) {
        fondos += "Error linea " + std::to_string(i) + ": en valor de 'fondo' -nivel 1- (0...20).\n";
    }
    const std::vector<Caso> casos = {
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
        {"89 characters: one message, the newline comes as a blank line",
         largo89 + "\nlineas 0\n",
         "Error linea 1: linea demasiado larga -nivel 1-.\n"
         "Error lineas 2: en valor de 'lineas' -nivel 1- (1...60000).\n",
         2},
        {"200 characters: two pieces reported, the third is a statement, one line number",
         std::string(178, 'a') + "fondo 30" + std::string(14, ' ') + "\n",
         "Error linea 1: linea demasiado larga -nivel 1-.\n"
         "Error linea 1: linea demasiado larga -nivel 1-.\n"
         "Error linea 1: en valor de 'fondo' -nivel 1- (0...20).\n",
         3},
        {"a long comment: the rest of it is a line of its own",
         "#" + std::string(88, 'c') + "lineas 0\n",
         "Error lineas 2: en valor de 'lineas' -nivel 1- (1...60000).\n", 1},
        {"last line without newline is a whole line", "nivel 2\nlineas 9", "", 0},
        {"last line of 89 characters without newline", largo89, "Error linea 1: linea demasiado larga -nivel 1-.\n", 1},
        {"0x1A ends the data, also mid-line", "lineas 7\n\x1A" "lineas 0\n", "", 0},
        {"0x1A cuts a line: it is read as ended", "lineas 0\x1A\n", "Error lineas 1: en valor de 'lineas' -nivel 1- (1...60000).\n", 1},
        {"fin", "fondo 2\nfin\nlineas 0\n", "", 0},
        {"FIN", "FIN\nlineas 0\n", "", 0},
        {"final", "  Final de todo\nlineas 0\n", "", 0},
        {"fi is no end", "fi\n", "Error linea 1: comando desconocido... -nivel 1-.\n", 1},
        {"accented keyword is unknown", "aceleración 5\n",
         "Error linea 1: comando desconocido... -nivel 1-.\n", 1},
        {"30 unknown lines: 25 reported, the 26th ends the reading",
         repite("sube\n", 30) + "fin\n", desconocidos, 25},
        {"27 range errors are all reported", repite("fondo 99\n", 27) + "fin\n", fondos, 27},
        {"short rows: end of data, and a piece of mostly blanks",
         "altura 2\npantalla\n" + std::string(85, ' ') + "1234\n12",
         "Error linea 3: 1ª linea de pantalla, inacabada -nivel 1-.\n"
         "Error linea 5: 2ª linea de pantalla, inacabada -nivel 1-.\n",
         2},
    };
    Carpeta dir;
    const std::string sinlosetas;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::string esperado = ESPERA + c.mensajes;
        empty_preset_screens();
        Carga m = cargatexto(c.fichero);
        EXPECT_EQ(m.salida, esperado);
        EXPECT_EQ(m.errores, c.errores);
        Carga f = cargaficheros(dir, &sinlosetas, &c.fichero);
        EXPECT_EQ(f.salida, esperado);
        EXPECT_EQ(f.errores, c.errores);
    }
}

TEST(Cargador, RetornoDeCarroYLineaFeedLeenIgual)
{
    std::string lf = "nivel 3\r\nnombre Gold Mine\r\naltura 1\r\npantalla\r\n\r\n12\r\nlineas 0\r\n";
    std::string sincr;
    for (char c : lf) {
        if (c != '\r') {
            sincr += c;
        }
    }
    empty_preset_screens();
    Carga a = cargatexto(lf);
    std::string nombrea = scrname[0];
    std::string filaa = fila(19, 3);
    empty_preset_screens();
    Carga b = cargatexto(sincr);
    EXPECT_EQ(a.salida, b.salida);
    EXPECT_EQ(a.errores, 2);
    EXPECT_EQ(nombrea, "Gold Mine\n");
    EXPECT_EQ(filaa, "12........");
    EXPECT_EQ(a.salida, ESPERA + "Error linea 6: 1ª linea de pantalla, inacabada -nivel 3-.\n"
                                 "Error lineas 7: en valor de 'lineas' -nivel 3- (1...60000).\n");
}

TEST(Cargador, LimiteDeErrores)
{
    // Once 25 are counted, an unknown line ends the reading silently: the
    // "nivel" after it is never read.
    Carga a = cargatexto(repite("fondo 99\n", 25) + "sube\nnivel 9\n");
    EXPECT_EQ(a.errores, 25);
    EXPECT_EQ(lastlevel, 2);
    EXPECT_EQ(a.salida.find("desconocido"), std::string::npos);
    // With 24 counted the unknown line is still the 25th report.
    Carga b = cargatexto(repite("fondo 99\n", 24) + "sube\nbaja\nnivel 9\n");
    EXPECT_EQ(b.errores, 25);
    EXPECT_EQ(lastlevel, 2);
    EXPECT_NE(b.salida.find("Error linea 25: comando desconocido... -nivel 1-.\n"), std::string::npos);
}

TEST(Cargador, LineasYErroresNoDanLaVuelta)
{
    // 40000 would read as a negative count in 16 bits and let the game start.
    Carga c = cargatexto(repite("fondo 99\n", 40000));
    EXPECT_EQ(c.errores, 40000);
    const std::string ultima = "Error linea 40000: en valor de 'fondo' -nivel 1- (0...20).\n";
    ASSERT_GE(c.salida.size(), ultima.size());
    EXPECT_EQ(c.salida.substr(c.salida.size() - ultima.size()), ultima);
}

// The same through the program's quick check: the total is printed and the
// run fails, where a 16-bit count would have let the game start.
TEST(Cargador, ElTotalDeErroresNoDaLaVuelta)
{
    Carpeta dir;
    escribefichero(dir / "evgraph.dat", leefichero(std::string(ZALDOR_DATA_DIR) + "/evgraph.dat"));
    escribefichero(dir / "levels.dat", repite("fondo 99\n", 40000));
    std::string orden = "cd '" + dir.ruta() + "' && '" + std::string(ZALDOR_BINARY) +
                        "' --check >salida 2>&1";
    int r = std::system(orden.c_str());
    ASSERT_TRUE(WIFEXITED(r));
    EXPECT_EQ(WEXITSTATUS(r), 1);
    const std::string salida = leefichero(dir / "salida");
    const std::string total = "\nTotal errors : 40000 \n\n";
    ASSERT_GE(salida.size(), total.size());
    EXPECT_EQ(salida.substr(salida.size() - total.size()), total);
}

TEST(Cargador, NumerosYRangos)
{
    struct Numero {
        std::string linea;
        bool acepta;
        std::function<long()> campo;
        long valor;
    };
    auto lineas = [] { return long{scr[1].lineas}; };
    auto vel = [] { return long{scr[1].velocidad}; };
    auto fondo = [] { return long{scr[1].fondo}; };
    const std::vector<Numero> numeros = {
        {"lineas 60000", true, lineas, 60000},
        {"lineas 60001", false, lineas, 5},
        {"lineas 0", false, lineas, 5},
        {"lineas 1", true, lineas, 1},
        {"lineas +12", true, lineas, 12},
        {"lineas -4", false, lineas, 5},
        {"lineas 4294967301", false, lineas, 5},   // 2^32 + 5 must not wrap to 5
        {"lineas 99999999999999999999999", false, lineas, 5},
        {"lineas -4294967295", false, lineas, 5},
        {"lineasx 7", true, lineas, 7},
        {"lineas5", false, lineas, 5},
        {"LiNeAs 9 and more", true, lineas, 9},
        {"lineas \t 33", true, lineas, 33},
        {"velocidad 100", true, vel, 600},
        {"velocidad 0", true, vel, 0},
        {"velocidad 101", false, vel, 0},
        {"fondo7", true, fondo, 0},
        {"fondo 20", true, fondo, 20},
        {"aceleracion 100", true, [] { return long{scr[1].aceleracion}; }, 100},
        {"altura 20", true, [] { return long{scr[1].altura}; }, 20},
        {"elevador 0", true, [] { return long{scr[1].elevador} * 1000 + scr[1].freqelevador; }, 255000},
        {"elevador 200", true, [] { return long{scr[1].elevador} * 1000 + scr[1].freqelevador; }, 1200},
        {"elevador 201", false, [] { return long{scr[1].elevador} * 1000 + scr[1].freqelevador; }, 255000},
        {"defectos 20", true, [] { return long{scr[1].defectos} * 1000 + scr[1].freqdefectos; }, 1020},
        {"zaldorxyz", true, [] { return long{scr[1].juego}; }, 1},
    };
    for (const Numero& n : numeros) {
        SCOPED_TRACE(n.linea);
        // The four-brick set first, so that "zaldor" shows its effect.
        Carga c = cargatexto("tetris\n" + n.linea + "\n");
        EXPECT_EQ(c.errores, n.acepta ? 0 : 1);
        EXPECT_EQ(n.campo(), n.valor);
    }
}

TEST(Cargador, Nombres)
{
    empty_preset_screens();
    Carga c = cargatexto("nombre Before\n"
                         "nivel 4\nnombre First\nnivel 6\nnombre 12345678901234567890\n"
                         "nivel 7\nnombre 123456789012345678901\nNIVEL 8\nnombre\n");
    EXPECT_EQ(c.errores, 1);
    EXPECT_STREQ(scrname[0], "Before\n");
    EXPECT_STREQ(scrname[1], "12345678901234567890\n");
    EXPECT_STREQ(scrname[2], "");
    EXPECT_EQ(lastlevel, 9);
}

TEST(Cargador, HerenciaYNiveles)
{
    empty_preset_screens();
    Carga c = cargatexto("lineas 20\nvelocidad 50\naceleracion 7\nfondo 5\ntetris\n"
                         "elevador 9\ndefectos 11\naltura 2\npantalla\n1111111111\n2222222222\n"
                         "nivel 3\n"
                         "pantalla\n3333333333\n4444444444\n");
    EXPECT_EQ(c.errores, 0);
    EXPECT_EQ(lastlevel, 4);
    const scrrec& uno = scr[1];
    EXPECT_EQ(uno.altura, 2);
    EXPECT_EQ(uno.lineas, 20);
    EXPECT_EQ(uno.velocidad, 300);
    EXPECT_EQ(uno.aceleracion, 7);
    EXPECT_EQ(uno.fondo, 5);
    EXPECT_EQ(uno.juego, 255);
    EXPECT_EQ(uno.elevador, 1);
    EXPECT_EQ(uno.freqelevador, 9);
    EXPECT_EQ(uno.defectos, 1);
    EXPECT_EQ(uno.freqdefectos, 11);
    EXPECT_EQ(fila(19, 1), "2222222222");
    // Level 2 is named by no line: plain defaults.
    const scrrec& dos = scr[2];
    EXPECT_EQ(dos.altura, 0);
    EXPECT_EQ(dos.lineas, 5);
    EXPECT_EQ(dos.velocidad, 0);
    EXPECT_EQ(dos.aceleracion, 10);
    EXPECT_EQ(dos.fondo, 0);
    EXPECT_EQ(dos.juego, 1);
    EXPECT_EQ(dos.elevador, 255);
    EXPECT_EQ(dos.defectos, 255);
    // Level 3 inherits every setting; its block reads the two rows the
    // altura of level 1 gave.
    const scrrec& tres = scr[3];
    EXPECT_EQ(tres.lineas, 20);
    EXPECT_EQ(tres.velocidad, 300);
    EXPECT_EQ(tres.juego, 255);
    EXPECT_EQ(tres.freqdefectos, 11);
    EXPECT_EQ(tres.altura, 2);
    EXPECT_EQ(fila(18, 3), "3333333333");
    EXPECT_EQ(fila(19, 3), "4444444444");

    // Without a block of its own a level starts empty, even after "altura".
    cargatexto("altura 6\nnivel 2\n");
    EXPECT_EQ(scr[2].altura, 0);
    EXPECT_EQ(scr[1].altura, 6);

    struct Ultimo {
        std::string fichero;
        int lastlevel;
    };
    std::string treinta;
    for (int i = 1; i <= 30; i++) {
        treinta += "nivel " + std::to_string(i) + "\n";
    }
    const std::vector<Ultimo> ultimos = {
        {"lineas 9\n", 2},
        {"nivel 5\nnivel 2\n", 3},
        {treinta, 31},
        {"nivel 150\n", 151},
        {"nivel 7\nnivel 200\n", 8},
    };
    for (const Ultimo& u : ultimos) {
        cargatexto(u.fichero);
        EXPECT_EQ(lastlevel, u.lastlevel) << u.fichero;
    }
}

TEST(Cargador, Pantallas)
{
    empty_preset_screens();
    Carga c = cargatexto("altura 3\npantalla\n0123456789\n..........\n12\n");
    EXPECT_EQ(c.salida, ESPERA + "Error linea 5: 3ª linea de pantalla, inacabada -nivel 1-.\n");
    EXPECT_EQ(fila(17), "0123456789");
    EXPECT_EQ(fila(18), "..........");
    EXPECT_EQ(fila(19), "12........");

    // Leading blanks are no cells; blank lines are passed over; a "#" line is
    // a row; characters after the tenth are ignored.
    empty_preset_screens();
    c = cargatexto("altura 4\npantalla\n    123456\n\n#234567890\n 9.9.9.9.9.xyz\n\n"
                   "5555555555\nlineas 0\n");
    EXPECT_EQ(c.salida, ESPERA + "Error linea 3: 1ª linea de pantalla, inacabada -nivel 1-.\n"
                                 "Error lineas 9: en valor de 'lineas' -nivel 1- (1...60000).\n");
    EXPECT_EQ(fila(16), "123456....");
    EXPECT_EQ(fila(17), ".234567890");
    EXPECT_EQ(fila(18), "9.9.9.9.9.");
    EXPECT_EQ(fila(19), "5555555555");
    EXPECT_EQ(scr[1].altura, 4);

    // A row longer than 88 characters: the rest of the line is the next row.
    empty_preset_screens();
    c = cargatexto("altura 2\npantalla\n" + std::string(89, '1') + "2222222222\n");
    EXPECT_EQ(c.errores, 0);
    EXPECT_EQ(fila(18), "1111111111");
    EXPECT_EQ(fila(19), "2222222222");

    // A block cut short by the end of the data keeps its altura; the rows it
    // did not reach stay as they were.
    for (auto& r : scr[1].pantalla) {
        std::memset(r, 7, sizeof r);
    }
    c = cargatexto("altura 3\npantalla\n\n0000000000\n");
    EXPECT_EQ(c.errores, 0);
    EXPECT_EQ(scr[1].altura, 3);
    EXPECT_EQ(fila(17), "0000000000");
    EXPECT_EQ(fila(18), "7777777777");
    EXPECT_EQ(fila(19), "7777777777");
}

TEST(Cargador, FicherosQueFaltan)
{
    Carpeta dir;
    const std::string niveles = "nivel 1\n";
    Carga sinlosetas = cargaficheros(dir, nullptr, &niveles);
    EXPECT_EQ(sinlosetas.errores, 1);
    EXPECT_EQ(sinlosetas.salida, "\nError: Fichero EVGRAPH.DAT no encontrado.\n");

    Carpeta otra;
    const std::string losetas(3264, 1);
    Carga sinniveles = cargaficheros(otra, &losetas, nullptr);
    EXPECT_EQ(sinniveles.errores, 1);
    EXPECT_EQ(sinniveles.salida, "\nError: Fichero LEVELS.DAT no encontrado.\n");
}

TEST(Cargador, LosFicherosDelJuegoCarganSinErrores)
{
    std::filesystem::path antes = std::filesystem::current_path();
    std::filesystem::current_path(std::string(ZALDOR_DATA_DIR));
    empty_preset_screens();
    testing::internal::CaptureStdout();
    int32_t n = cargador();
    std::string salida = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(antes);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(salida, ESPERA);
    EXPECT_GE(lastlevel, 7);
    EXPECT_NE(scrname[0][0], '\0');
    EXPECT_NE(scrname[1][0], '\0');
}

// A tile stream of 32 records with no 0x0D or 0x1A.
std::string registros()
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

const uint8_t* registro(int i)
{
    return i < BACKGROUND_COUNT ? bitnada[i] : bitbrick[i - BACKGROUND_COUNT];
}

std::string comotexto(int i)
{
    return std::string(reinterpret_cast<const char*>(registro(i)), TILE_BYTES);
}

void ensucialosetas()
{
    std::memset(bitnada, 0xEE, sizeof bitnada);
    std::memset(bitbrick, 0xEE, sizeof bitbrick);
}

TEST(Losetas, ComoTexto)
{
    Carpeta dir;
    const std::string niveles = "nivel 1\n";
    const std::string limpio = registros();
    const std::string ceros(TILE_BYTES, '\0');

    // Plain bytes; bytes after the 32nd record are ignored.
    std::string fichero = limpio + "sobra";
    ensucialosetas();
    EXPECT_EQ(cargaficheros(dir, &fichero, &niveles).errores, 0);
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(comotexto(i), limpio.substr(static_cast<size_t>(i * TILE_BYTES), TILE_BYTES)) << i;
    }

    // 0x0A written as 0x0D 0x0A: the same images, the records stay in step.
    fichero.clear();
    for (char c : limpio) {
        fichero += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    ASSERT_GT(fichero.size(), limpio.size());
    ensucialosetas();
    cargaficheros(dir, &fichero, &niveles);
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(comotexto(i), limpio.substr(static_cast<size_t>(i * TILE_BYTES), TILE_BYTES)) << i;
    }

    // An image byte 0x0D in record 3 is dropped: the rest of that record and
    // every later one shift by one byte, and the last one runs out of data.
    fichero = limpio;
    fichero[3 * TILE_BYTES + 50] = '\r';
    ensucialosetas();
    cargaficheros(dir, &fichero, &niveles);
    EXPECT_EQ(comotexto(2), limpio.substr(2 * TILE_BYTES, TILE_BYTES));
    EXPECT_EQ(comotexto(3), limpio.substr(3 * TILE_BYTES, 50) + limpio.substr(3 * TILE_BYTES + 51, 52));
    EXPECT_EQ(comotexto(31), limpio.substr(31 * TILE_BYTES + 1) + std::string(1, '\0'));

    // 0x1A in record 25: 0 to 24 whole, 25 up to it, 26 to 31 all zero.
    fichero = limpio;
    fichero[25 * TILE_BYTES + 40] = '\x1A';
    ensucialosetas();
    cargaficheros(dir, &fichero, &niveles);
    EXPECT_EQ(comotexto(24), limpio.substr(24 * TILE_BYTES, TILE_BYTES));
    EXPECT_EQ(comotexto(25), limpio.substr(25 * TILE_BYTES, 40) + std::string(TILE_BYTES - 40, '\0'));
    for (int i = 26; i < 32; i++) {
        EXPECT_EQ(comotexto(i), ceros) << i;
    }

    // Short files: a 3-byte file, an empty one, and a missing one all leave
    // zeros wherever the data does not reach.
    fichero = "\x0B\r\x0B\x05";
    ensucialosetas();
    EXPECT_EQ(cargaficheros(dir, &fichero, &niveles).errores, 0);
    EXPECT_EQ(comotexto(0), std::string("\x0B\x0B\x05") + std::string(TILE_BYTES - 3, '\0'));
    for (int i = 1; i < 32; i++) {
        EXPECT_EQ(comotexto(i), ceros) << i;
    }
    fichero.clear();
    ensucialosetas();
    cargaficheros(dir, &fichero, &niveles);
    EXPECT_EQ(comotexto(0), ceros);
    Carpeta vacia;
    ensucialosetas();
    cargaficheros(vacia, nullptr, &niveles);
    EXPECT_EQ(comotexto(0), ceros);
    EXPECT_EQ(comotexto(31), ceros);
}

// The tile file read from memory agrees with the file reader.
TEST(Losetas, MemoriaYFicheroCoinciden)
{
    std::string datos = registros();
    datos.insert(700, "\r");
    datos[3000] = '\x1A';
    Carpeta dir;
    const std::string niveles;
    cargaficheros(dir, &datos, &niveles);
    std::vector<std::string> porfichero;
    for (int i = 0; i < 32; i++) {
        porfichero.push_back(comotexto(i));
    }
    testing::internal::CaptureStdout();
    load_from_memory(reinterpret_cast<const uint8_t*>(datos.data()), datos.size(), nullptr, 0);
    testing::internal::GetCapturedStdout();
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(comotexto(i), porfichero[static_cast<size_t>(i)]) << i;
    }
}

std::string herramienta()
{
    return (std::filesystem::path(ZALDOR_BINARY).parent_path() / "tiles").string();
}

int corretool(const std::string& args, const Carpeta& dir)
{
    std::string orden = "'" + herramienta() + "' " + args + " 2>'" + (dir / "stderr") + "'";
    int r = std::system(orden.c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

TEST(HerramientaLosetas, IdaYVuelta)
{
    if (!std::filesystem::exists(herramienta())) {
        GTEST_SKIP() << "the tile tool is not built";
    }
    Carpeta dir;
    const std::string fuente = std::string(ZALDOR_SOURCE_DIR) + "/data/tiles.txt";
    const std::string dat = std::string(ZALDOR_DATA_DIR) + "/evgraph.dat";
    ASSERT_EQ(corretool("compile '" + fuente + "' '" + (dir / "a.dat") + "'", dir), 0);
    const std::string a = leefichero(dir / "a.dat");
    EXPECT_EQ(a.size(), 32u * TILE_BYTES);
    EXPECT_EQ(a, leefichero(dat)) << "data/evgraph.dat is not built from data/tiles.txt";
    ASSERT_EQ(corretool("decompile '" + (dir / "a.dat") + "' '" + (dir / "b.txt") + "'", dir), 0);
    ASSERT_EQ(corretool("compile '" + (dir / "b.txt") + "' '" + (dir / "b.dat") + "'", dir), 0);
    EXPECT_EQ(leefichero(dir / "b.dat"), a);

    // The planar layout: tile header 11, 11, then plane 3 first, leftmost
    // pixel in the top bit. Row 0 of the first tile set to colours 1, 2, 4, 8
    // and 15 at x = 0, 1, 2, 3 and 11.
    std::string texto = leefichero(dir / "b.txt");
    size_t p = texto.find("[nada 0]");
    ASSERT_NE(p, std::string::npos);
    p = texto.find('\n', p) + 1;
    p = texto.find('\n', p) + 1;
    texto.replace(p, 12, "1248000000 F");
    escribefichero(dir / "c.txt", texto);
    EXPECT_NE(corretool("compile '" + (dir / "c.txt") + "' '" + (dir / "c.dat") + "'", dir), 0);
    texto.replace(p, 12, "12480000000F");
    escribefichero(dir / "c.txt", texto);
    ASSERT_EQ(corretool("compile '" + (dir / "c.txt") + "' '" + (dir / "c.dat") + "'", dir), 0);
    const std::string c = leefichero(dir / "c.dat");
    const uint8_t esperado[12] = {11, 0, 11, 0, 0x10, 0x10, 0x20, 0x10, 0x40, 0x10, 0x80, 0x10};
    EXPECT_EQ(c.substr(0, 12), std::string(reinterpret_cast<const char*>(esperado), 12));

    // A row that would make byte 0x0D in plane 0 is refused, naming the tile
    // and the pixel, and no file is written.
    texto.replace(p, 12, "000011010000");
    escribefichero(dir / "d.txt", texto);
    EXPECT_NE(corretool("compile '" + (dir / "d.txt") + "' '" + (dir / "d.dat") + "'", dir), 0);
    const std::string error = leefichero(dir / "stderr");
    EXPECT_NE(error.find("[nada 0]"), std::string::npos) << error;
    EXPECT_NE(error.find("(4,0)"), std::string::npos) << error;
    EXPECT_NE(error.find("0x0D"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "d.dat"));
}

// The shipped art: every tile 12 by 12; bricks 0 to 7 read as their colour
// family; backgrounds mostly black, so bricks stand out on them.
TEST(HerramientaLosetas, ArteDelJuego)
{
    const std::string dat = leefichero(std::string(ZALDOR_DATA_DIR) + "/evgraph.dat");
    ASSERT_EQ(dat.size(), 32u * TILE_BYTES);
    auto color = [&](int t, int x, int y) {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(dat.data()) + t * TILE_BYTES + 4 + y * 8;
        int c = 0;
        for (int p = 0; p < 4; p++) {
            if (r[(3 - p) * 2 + x / 8] & (0x80 >> (x % 8))) {
                c |= 1 << p;
            }
        }
        return c;
    };
    for (int t = 0; t < 32; t++) {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(dat.data()) + t * TILE_BYTES;
        EXPECT_EQ(r[0] + 256 * r[1], 11) << t;
        EXPECT_EQ(r[2] + 256 * r[3], 11) << t;
        int cuenta[16] = {};
        for (int y = 0; y < 12; y++) {
            for (int x = 0; x < 12; x++) {
                cuenta[color(t, x, y)]++;
            }
        }
        if (t < BACKGROUND_COUNT) {
            EXPECT_GE(cuenta[0], 72) << "background " << t << " is too busy";
            for (int c = 9; c < 16; c++) {
                EXPECT_LE(cuenta[c], 2) << "background " << t << " has bright colour " << c;
            }
        } else if (t - BACKGROUND_COUNT < 8) {
            int k = t - BACKGROUND_COUNT;
            int familia = k == 6 ? cuenta[6] + cuenta[14] : cuenta[k] + cuenta[k + 8];
            EXPECT_GE(familia, 72) << "brick " << k << " does not read as its colour";
        }
    }
}

}  // namespace
