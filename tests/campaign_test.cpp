// The shipped campaign (it loads cleanly, its stages are named and fit their cards, a bot wins its opening levels) and the level sheet tool.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/graphics_setup.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_in_process.h"
#include "game/state.h"
#include "game/pieces.h"
#include "game/well.h"
#include "game/program.h"
#include "levels/tile_file.h"
#include "levels/level_table.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/harness/pilot.h"
#include "platform/palette.h"
#include "tests/support/placement_bot.h"

namespace fs = std::filesystem;

namespace {

void ningunarraya(int, int, int, int) {}

// The stage card draws the name at 287 - 12 m, m its stored length with the
// newline: letters wider than 12 pixels push a long name off the right edge.
int bordederecho(const char* nombre)
{
    const int largo = static_cast<int>(std::strlen(nombre));
    return 287 - 12 * largo + draw_text_strokes(TRIPLEX_FONT, 6, 0, 0, nombre, ningunarraya);
}

TEST(Campana, CargaSinErroresConSusFasesNombradas)
{
    ConDatos d;
    Resultado r = corre({"--check"}, program_main);
    ASSERT_EQ(r.estado, 0) << r.salida;
    EXPECT_EQ(r.salida, "WAIT A MOMENT.......\n");

    const int niveles = lastlevel - 1;
    EXPECT_GE(niveles, 30);
    // A whole number of stages, so the closing level opens a stage of its own.
    EXPECT_EQ(niveles % 3, 0);
    const int fases = niveles / 3;
    EXPECT_GE(fases, 10);

    for (int f = 0; f < fases; f++) {
        const char* nombre = scrname[f];
        const size_t largo = std::strlen(nombre);
        ASSERT_GT(largo, 1u) << "stage " << f + 1 << " has no name";
        EXPECT_EQ(nombre[largo - 1], '\n');
        EXPECT_LE(bordederecho(nombre), SCREEN_WIDTH) << "stage " << f + 1 << ": " << nombre;
    }

    for (int n = 1; n <= niveles; n++) {
        const scrrec& s = scr[n];
        // Pieces enter at columns 2 to 7 of the top five rows.
        for (int fila = 20 - s.altura; fila < 5; fila++) {
            for (int col = 2; col <= 7; col++) {
                EXPECT_EQ(s.pantalla[fila][col], EMPTY) << "level " << n << " blocks the entry";
            }
        }
    }
}

// The bot: it sees the falling piece where the player does, in the
// miniature of the level being played (painted cells over empty well
// cells), picks a place by a plain heuristic, and sends one key per pass.
struct Bot {
    int ultimonivel = 3;       // the run ends once this level is won
    bool empezada = false;     // the first stage card has been answered
    int64_t ultimoenvio = -1;  // one byte per game millisecond, so no discard loops for ever
    Plan plan;
};
Bot bot;

// The falling piece as painted in the current miniature, or false when no piece is in sight.
bool observa(Lugar& visto)
{
    const uint8_t* p = page_pixels(0);
    bool pintada[20][10] = {};
    int cuantas = 0;
    for (int fila = 0; fila < 20; fila++) {
        for (int col = 0; col < 10; col++) {
            if (matriz[fila][col] == EMPTY && enminiatura(p, fila, col) != 0) {
                pintada[fila][col] = true;
                cuantas++;
            }
        }
    }
    for (int16_t m = static_cast<int16_t>(primerapieza()); m <= ultimapieza(); m++) {
        if (nladrillos[m] != cuantas) {
            continue;
        }
        for (int8_t r = 0; r < npos[m]; r++) {
            for (int8_t fila = 0; fila < 20; fila++) {
                // An origin may lie left of every brick, or right of it.
                for (int8_t col = -3; col < 12; col++) {
                    Lugar l{m, r, col, fila};
                    bool igual = true;
                    for (int i = 0; i < cuantas && igual; i++) {
                        const int x = brickx(l, i);
                        const int y = bricky(l, i);
                        igual = x >= 0 && x < 10 && y < 20 && pintada[y][x] &&
                                enminiatura(p, y, x) == pcolor[m] + 8;
                    }
                    if (igual) {
                        visto = l;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// Higher is better: few holes, a low and even stack, rows cleared.
double valora(const int8_t w[20][10], int llenas)
{
    int alturas[10];
    int huecos = 0;
    for (int col = 0; col < 10; col++) {
        alturas[col] = 0;
        for (int fila = 0; fila < 20; fila++) {
            if (w[fila][col] != EMPTY) {
                if (alturas[col] == 0) {
                    alturas[col] = 20 - fila;
                }
            } else if (alturas[col] > 0) {
                huecos++;
            }
        }
    }
    int total = 0;
    int saltos = 0;
    for (int col = 0; col < 10; col++) {
        total += alturas[col];
        if (col > 0) {
            saltos += std::abs(alturas[col] - alturas[col - 1]);
        }
    }
    return 0.76 * llenas - 0.51 * total - 0.36 * huecos - 0.18 * saltos;
}

// The well valued after dropping the piece at p.
double valoracaida(const Lugar& p)
{
    int8_t w[20][10];
    int propias;
    const int llenas = asienta(p, w, propias);
    return valora(w, llenas);
}

void pilota(bool blocking)
{
    const int64_t ahora = game_time();
    if (!bot.empezada) {
        // The menu polls; the stage card is the first read that blocks, and
        // its key starts the game. Any key does, space will do.
        if (blocking || ahora > bot.ultimoenvio) {
            bot.ultimoenvio = ahora;
            queue_key(' ');
            bot.empezada = blocking;
        }
        return;
    }
    // Later blocking reads (the next stage card, game over) get nothing,
    // so the run ends there.
    if (blocking || level > bot.ultimonivel) {
        return;
    }
    Lugar visto;
    if (!observa(visto)) {
        return;
    }
    queue_key(siguientetecla(bot.plan, visto, valoracaida));
}

// Removes the pilot whatever way the test leaves.
struct ConPiloto {
    explicit ConPiloto(int ultimonivel)
    {
        bot = Bot{};
        bot.ultimonivel = ultimonivel;
        set_pilot(pilota);
    }
    ~ConPiloto() { set_pilot(nullptr); }
    ConPiloto(const ConPiloto&) = delete;
    ConPiloto& operator=(const ConPiloto&) = delete;
};

std::vector<std::string> eventosde(const std::string& traza, const std::string& ev)
{
    std::vector<std::string> salida;
    for (const std::string& l : lineasde(traza)) {
        if (l.find("\"ev\":\"" + ev + "\"") != std::string::npos) {
            salida.push_back(l);
        }
    }
    return salida;
}

TEST(Campana, UnBotGanaLosTresPrimerosNiveles)
{
    for (const char* semilla : {"1", "4242"}) {
        ConDatos d;
        ConPiloto piloto(3);
        // Three opening levels take the bot well under a minute of game time.
        Resultado r = corre({"--headless", "--seed", semilla, "--until", "120000", "--trace", d / "traza.jsonl",
                             "--record", d / "grabado.txt"},
                            program_main);
        ASSERT_EQ(r.estado, 0) << r.errores;
        const std::string traza = leefichero(d / "traza.jsonl");
        EXPECT_TRUE(eventosde(traza, "over").empty()) << "seed " << semilla;
        const std::vector<std::string> finales = eventosde(traza, "levelend");
        ASSERT_EQ(finales.size(), 3u) << "seed " << semilla << "\n" << traza.substr(0, 2000);
        for (int n = 1; n <= 3; n++) {
            EXPECT_NE(finales[n - 1].find("\"level\":" + std::to_string(n) + ","), std::string::npos)
                << finales[n - 1];
        }
        // The pilot's keys went through the queue a player's keys take: the
        // recording holds them, and replaying it without the pilot wins the same levels.
        set_pilot(nullptr);
        Resultado otra = corre({"--headless", "--keys", d / "grabado.txt", "--trace", d / "otra.jsonl"},
                               program_main);
        ASSERT_EQ(otra.estado, 0) << otra.errores;
        EXPECT_EQ(leefichero(d / "otra.jsonl"), traza) << "seed " << semilla;
    }
}

// The sheet tool draws each preset cell with the tile the game paints there.
TEST(Hojaniveles, PintaCadaCeldaConSuLoseta)
{
    const fs::path herramienta = fs::path(ZALDOR_BINARY).parent_path() / "level_sheet";
    ASSERT_TRUE(fs::exists(herramienta)) << "build the level_sheet tool first";
    ConDatos d;
    escribefichero(d / "mios.dat",
                   "nivel 1\nnombre Test\nfondo 7\naltura 2\npantalla\n0123456789\n.9.......8\n"
                   "nivel 2\nfondo 3\n");
    const std::string orden = "'" + herramienta.string() + "' '" + (d / "mios.dat") + "' '" + (d / "evgraph.dat") +
                              "' '" + (d / "hoja.png") + "' > '" + (d / "salida.txt") + "'";
    ASSERT_EQ(std::system(orden.c_str()), 0) << leefichero(d / "salida.txt");
    Picture hoja;
    std::string error;
    ASSERT_TRUE(read_png(d / "hoja.png", hoja, error)) << error;
    // One stage of three cards, 168 pixels wide, the well 24 pixels in.
    ASSERT_EQ(hoja.width, 3u * 168u);
    ASSERT_EQ(hoja.height, 350u);

    reset_game_state();
    ASSERT_TRUE(read_tile_file());
    ASSERT_EQ(opengraph(), 0);
    auto coincide = [&](int carta, int col, int fila, const uint8_t* loseta) {
        setactivepage(0);
        cleardevice();
        putimage(0, 0, loseta, 0, TILE_BYTES);
        const int x0 = carta * 168 + 24 + 12 * col;
        const int y0 = 36 + 12 * fila;
        for (int y = 0; y < 12; y++) {
            for (int x = 0; x < 12; x++) {
                const uint8_t* rgb = &hoja.rgb[3 * ((size_t{hoja.width} * (y0 + y)) + x0 + x)];
                const uint8_t* esperado = PALETTE[getpixel(x, y)];
                if (std::memcmp(rgb, esperado, 3) != 0) {
                    return false;
                }
            }
        }
        return true;
    };
    for (int col = 0; col < 10; col++) {
        EXPECT_TRUE(coincide(0, col, 18, bitbrick[col])) << "brick " << col;
    }
    EXPECT_TRUE(coincide(0, 0, 19, bitnada[7]));
    EXPECT_TRUE(coincide(0, 1, 19, bitbrick[9]));
    EXPECT_TRUE(coincide(0, 9, 19, bitbrick[8]));
    EXPECT_TRUE(coincide(0, 5, 0, bitnada[7]));
    EXPECT_TRUE(coincide(1, 5, 19, bitnada[3]));
    closegraph();
}

}  // namespace
