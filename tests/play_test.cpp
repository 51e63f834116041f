// Whole levels played headless from key scripts, checked through the trace and the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/state.h"
#include "game/level_play.h"
#include "game/pieces.h"
#include "levels/level_table.h"
#include "platform/graphics.h"
#include "platform/harness/run.h"
#include "display/graphics_setup.h"
#include "game/program.h"

namespace fs = std::filesystem;

namespace {

// One trace line: every field as its raw text (strings without quotes).
struct evento {
    std::map<std::string, std::string> campos;

    const std::string& ev() const { return campos.at("ev"); }
    long num(const std::string& k) const { return std::stol(campos.at(k)); }
    const std::string& txt(const std::string& k) const { return campos.at(k); }
};

// Enough JSON for the trace: a flat object of integers, strings and arrays of integers.
evento leeevento(const std::string& linea)
{
    evento e;
    size_t i = 0;
    auto salta = [&] {
        while (i < linea.size() && (linea[i] == ' ' || linea[i] == '\t')) {
            ++i;
        }
    };
    auto cadena = [&] {
        std::string s;
        ++i;
        while (i < linea.size() && linea[i] != '"') {
            if (linea[i] == '\\') {
                ++i;
            }
            s += linea[i++];
        }
        ++i;
        return s;
    };
    salta();
    ++i;
    for (;;) {
        salta();
        if (i >= linea.size() || linea[i] == '}') {
            break;
        }
        const std::string clave = cadena();
        salta();
        ++i;
        salta();
        std::string valor;
        if (linea[i] == '"') {
            valor = cadena();
        } else {
            const char fin = linea[i] == '[' ? ']' : ',';
            while (i < linea.size() && linea[i] != fin && linea[i] != '}') {
                valor += linea[i++];
            }
            if (fin == ']') {
                valor += linea[i++];
            }
        }
        e.campos[clave] = valor;
        salta();
        if (i < linea.size() && linea[i] == ',') {
            ++i;
        }
    }
    return e;
}

std::vector<evento> leetraza(const fs::path& fichero)
{
    std::vector<evento> eventos;
    std::ifstream f(fichero);
    std::string linea;
    while (std::getline(f, linea)) {
        if (!linea.empty()) {
            eventos.push_back(leeevento(linea));
        }
    }
    return eventos;
}

std::vector<evento> delos(const std::vector<evento>& eventos, const std::string& ev)
{
    std::vector<evento> salida;
    for (const evento& e : eventos) {
        if (e.ev() == ev) {
            salida.push_back(e);
        }
    }
    return salida;
}

// The well as the trace writes it, from text rows whose last one is row 19.
std::string pozo(const std::vector<std::string>& filas)
{
    std::string s(200 - 10 * filas.size(), '.');
    for (const std::string& f : filas) {
        s += f;
    }
    return s;
}

// The game's generator, to pick seeds whose draws give the pieces a case needs.
struct generador {
    uint32_t estado;
    int32_t saca()
    {
        estado = estado * 1103515245u + 12345u;
        return static_cast<int32_t>((estado >> 16) & 0x7FFF);
    }
};

int piezade(int32_t v, bool cuatro)
{
    return cuatro ? v * 7 / 32768 : v * 11 / 32768 + 7;
}

uint16_t semillaque(const std::function<bool(generador&)>& cumple)
{
    for (uint32_t s = 0; s < 65536; ++s) {
        generador g{s};
        if (cumple(g)) {
            return static_cast<uint16_t>(s);
        }
    }
    ADD_FAILURE() << "no seed gives the draws the case needs";
    return 0;
}

// The first draw of a level is the first piece.
uint16_t semillapara(int pieza, bool cuatro)
{
    return semillaque([&](generador& g) { return piezade(g.saca(), cuatro) == pieza; });
}

// A directory of its own for one run, with the tile file and the given level file.
class Directorio {
public:
    explicit Directorio(const std::string& niveles)
    {
        std::string plantilla = (fs::temp_directory_path() / "zaldor_juego.XXXXXX").string();
        ruta_ = mkdtemp(plantilla.data());
        fs::copy_file(fs::path(ZALDOR_DATA_DIR) / "evgraph.dat", ruta_ / "evgraph.dat");
        std::ofstream(ruta_ / "levels.dat") << niveles;
    }
    ~Directorio()
    {
        std::error_code ec;
        fs::remove_all(ruta_, ec);
    }
    Directorio(const Directorio&) = delete;
    Directorio& operator=(const Directorio&) = delete;

    const fs::path& ruta() const { return ruta_; }

private:
    fs::path ruta_;
};

struct partida {
    int estado;
    std::vector<evento> eventos;
};

// Runs the program headless on a key script; the menu starts stage 1 at 1 ms
// and the stage card goes at 2 ms, so level 1 starts its first piece at 502 ms.
partida juega(const std::string& niveles, const std::string& teclas, uint16_t semilla,
              long hasta = 60000)
{
    Directorio d(niveles);
    std::ofstream(d.ruta() / "teclas.txt") << "1 space\n2 enter\n" << teclas;
    std::ostringstream orden;
    orden << "cd '" << d.ruta().string() << "' && '" << ZALDOR_BINARY
          << "' --headless --keys teclas.txt --trace traza.jsonl --seed " << semilla
          << " --until " << hasta << " > salida.txt 2>&1";
    const int r = std::system(orden.str().c_str());
    partida p;
    p.estado = WIFEXITED(r) ? WEXITSTATUS(r) : -1;
    p.eventos = leetraza(d.ruta() / "traza.jsonl");
    return p;
}

// Four-brick levels at the slowest speed that never speeds up, so every
// time in the trace is the sum of the waits.
std::string nivel(const std::string& mas, const std::vector<std::string>& preset = {})
{
    std::string s = "tetris\nvelocidad 0\naceleracion 0\n" + mas + "nivel 1\nnombre UNO\n";
    if (!preset.empty()) {
        s += "altura " + std::to_string(preset.size()) + "\npantalla\n";
        for (const std::string& f : preset) {
            s += f + "\n";
        }
    }
    return s;
}

std::string repite(const std::string& tecla, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += " " + tecla;
    }
    return s;
}

TEST(Juego, BajarContraLaPilaPosaEnElActo)
{
    const std::vector<std::string> pila(5, "1111111.11");
    const uint16_t semilla = semillapara(0, true);
    struct caso {
        int bajadas;
        long t;
    };
    // The square needs 13 rows to reach the pile: the 14th down lands it at
    // once (pass 14), else the counter lands it at pass 601; the sweep adds 40.
    for (const caso c : {caso{13, 502 + 601 + 40}, caso{14, 502 + 14 + 40}}) {
        SCOPED_TRACE(c.bajadas);
        const partida p =
            juega(nivel("lineas 3\n", pila), "503" + repite("2", c.bajadas) + "\n", semilla, 2000);
        const auto piezas = delos(p.eventos, "piece");
        ASSERT_FALSE(piezas.empty());
        EXPECT_EQ(piezas[0].num("piece"), 0);
        EXPECT_EQ(piezas[0].num("row"), 13);
        EXPECT_EQ(piezas[0].num("t"), c.t);
    }
}

TEST(Juego, BajarEnElPaseDeLaCaidaBajaSoloUnaFila)
{
    const uint16_t semilla = semillapara(0, true);
    struct caso {
        const char* teclas;
        long t;
    };
    // With no key the square takes 19 counts of 601 passes to land on the floor.
    // A down in the pass where the counter runs out takes the place of the fall;
    // one in an earlier pass saves a whole count.
    const caso casos[] = {
        {"", 502 + 601 * 19 + 40},
        {"1103 2\n", 502 + 601 * 19 + 40},
        {"802 2\n", 502 + 601 * 18 + 40},
    };
    for (const caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        const partida p = juega(nivel("lineas 3\n"), c.teclas, semilla, 13000);
        const auto piezas = delos(p.eventos, "piece");
        ASSERT_FALSE(piezas.empty());
        EXPECT_EQ(piezas[0].num("row"), 18);
        EXPECT_EQ(piezas[0].num("t"), c.t);
    }
}

TEST(Juego, GiroRechazadoContraLaPared)
{
    const uint16_t semilla = semillapara(1, true);
    struct caso {
        const char* teclas;
        long col, orient, row;
    };
    // The lying straight four reaches one column left of its origin.
    const caso casos[] = {
        {"4 4 4 4 5", 0, 0, 16},
        {"4 4 4 5", 1, 1, 18},
    };
    for (const caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        const partida p = juega(nivel("lineas 3\n"),
                                std::string("503 ") + c.teclas + repite("2", 19) + "\n", semilla, 3000);
        const auto piezas = delos(p.eventos, "piece");
        ASSERT_FALSE(piezas.empty());
        EXPECT_EQ(piezas[0].num("piece"), 1);
        EXPECT_EQ(piezas[0].num("col"), c.col);
        EXPECT_EQ(piezas[0].num("orient"), c.orient);
        EXPECT_EQ(piezas[0].num("row"), c.row);
    }
}

TEST(Juego, EspejoDelNueveEnSuSegundaPosicion)
{
    const uint16_t semilla = semillapara(9, false);
    struct caso {
        const char* teclas;
        long pieza, orient;
        std::vector<std::string> fondo;
    };
    // Mirrored, the bricks come one column right of the exact mirror image;
    // mirroring again gives the piece back where it was.
    const caso casos[] = {
        {"5", 9, 1, {"....22....", "...222...."}},
        {"5 8", 18, 3, {"....22....", "....222..."}},
        {"5 8 8", 9, 1, {"....22....", "...222...."}},
    };
    for (const caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        const partida p = juega("zaldor\nvelocidad 0\naceleracion 0\nlineas 3\nnivel 1\n",
                                std::string("503 ") + c.teclas + repite("2", 18) + "\n", semilla, 3000);
        const auto piezas = delos(p.eventos, "piece");
        ASSERT_FALSE(piezas.empty());
        EXPECT_EQ(piezas[0].num("piece"), c.pieza);
        EXPECT_EQ(piezas[0].num("orient"), c.orient);
        EXPECT_EQ(piezas[0].num("row"), 17);
        EXPECT_EQ(piezas[0].txt("well"), pozo(c.fondo));
    }
}

TEST(Juego, SinSitioParaCaerPosaEnLaFilaCeroYLaSiguienteAcaba)
{
    const std::vector<std::string> columna(18, "....1.....");
    const uint16_t semilla = semillapara(0, true);
    std::vector<std::string> lleno(20, "....1.....");
    lleno[0] = lleno[1] = "....11....";
    struct caso {
        const char* teclas;
        long t;
    };
    const caso casos[] = {{"", 502 + 601 + 40}, {"503 2\n", 502 + 1 + 40}};
    for (const caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        const partida p = juega(nivel("lineas 3\n", columna), c.teclas, semilla, 3000);
        const auto piezas = delos(p.eventos, "piece");
        const auto fin = delos(p.eventos, "over");
        ASSERT_EQ(piezas.size(), 1u);
        ASSERT_EQ(fin.size(), 1u);
        EXPECT_EQ(piezas[0].num("row"), 0);
        EXPECT_EQ(piezas[0].num("t"), c.t);
        EXPECT_EQ(piezas[0].txt("well"), pozo(lleno));
        EXPECT_EQ(fin[0].txt("why"), "full");
        EXPECT_EQ(fin[0].num("t"), c.t);
    }
}

TEST(Juego, SalirAMitadDeNivel)
{
    const partida p = juega(nivel("lineas 3\n"), "700 q\n", 11, 3000);
    ASSERT_GE(p.eventos.size(), 3u);
    EXPECT_EQ(p.eventos[1].ev(), "level");
    const evento& fin = p.eventos[2];
    EXPECT_EQ(fin.ev(), "over");
    EXPECT_EQ(fin.num("t"), 700);
    EXPECT_EQ(fin.txt("why"), "quit");
    EXPECT_TRUE(delos(p.eventos, "levelend").empty());
}

TEST(Juego, CuatroFilasAcabanElNivelConTodosSusPremios)
{
    const std::vector<std::string> hueco(4, ".111111111");
    const uint16_t semilla = semillapara(1, true);
    struct caso {
        const char* nombre;
        const char* sonido;
        const char* otronivel;
        long tpieza;      // landing at pass 21 (22 with the sound key), then sweep and noise
        long tfin;        // 20 rows of 10 ms, three flashes of 1000 ms, 3000 ms, 7000 ms on the closing level
        long puntos;
    };
    const caso casos[] = {
        {"sound on, closing level next", "", "", 523 + 40 + 300, 863 + 200 + 3000 + 3000 + 7000, 1016000},
        {"sound off, closing level next", "s ", "", 524, 524 + 200 + 3000 + 3000 + 7000, 1016000},
        {"sound on, another level next", "", "nivel 2\n", 863, 863 + 200 + 3000 + 3000, 16000},
    };
    for (const caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const partida p = juega(nivel("lineas 3\n", hueco) + c.otronivel,
                                std::string("503 ") + c.sonido + "4 4 4 4" + repite("2", 17) + "\n",
                                semilla, c.tfin + 1);
        const auto piezas = delos(p.eventos, "piece");
        const auto fines = delos(p.eventos, "levelend");
        const auto niveles = delos(p.eventos, "level");
        ASSERT_EQ(piezas.size(), 1u);
        ASSERT_EQ(fines.size(), 1u);
        ASSERT_EQ(niveles.size(), 2u);

        const evento& pz = piezas[0];
        EXPECT_EQ(pz.num("t"), c.tpieza);
        EXPECT_EQ(pz.num("rows"), 4);
        EXPECT_EQ(pz.num("score"), 5000);
        EXPECT_EQ(pz.num("lines"), 4);
        EXPECT_EQ(pz.num("linestogo"), 0);
        EXPECT_EQ(pz.num("bonus"), 2);
        EXPECT_EQ(pz.num("height"), 0);
        EXPECT_EQ(pz.txt("well"), std::string(200, '.'));

        // 20 empty rows at 25 x 2 each, then the 10000 of a clean well.
        EXPECT_EQ(fines[0].num("t"), c.tfin);
        EXPECT_EQ(fines[0].num("level"), 1);
        EXPECT_EQ(fines[0].num("empty"), 20);
        EXPECT_EQ(fines[0].num("score"), c.puntos);

        EXPECT_EQ(niveles[1].num("t"), c.tfin);
        EXPECT_EQ(niveles[1].num("level"), 2);
        EXPECT_EQ(niveles[1].num("score"), c.puntos);
        EXPECT_EQ(niveles[1].num("bonus"), 2);
    }
}

TEST(Juego, FilaLlenaDelPresetSeVaSinPuntos)
{
    const partida p = juega(nivel("lineas 3\n", {"2.2.......", "1111111111", "3.........", "4444444444"}),
                            "", 3, 1000);
    const auto niveles = delos(p.eventos, "level");
    ASSERT_EQ(niveles.size(), 1u);
    EXPECT_EQ(niveles[0].num("t"), 502);
    EXPECT_EQ(niveles[0].num("score"), 0);
    EXPECT_EQ(niveles[0].num("linestogo"), 3);
    EXPECT_EQ(niveles[0].txt("well"), pozo({"2.2.......", "3........."}));
}

TEST(Juego, LadrillosAncladosYDuraderosAlBorrar)
{
    // The straight four fills column 0 and completes row 19 only: the 8 holds
    // its column above the hole it leaves, the 9 of the full row keeps its
    // column and the loose 9 settles onto it.
    const uint16_t semilla = semillapara(1, true);
    const partida p = juega(nivel("lineas 3\n", {".8........", ".3.......9", ".4........", ".111111119"}),
                            "503 4 4 4 4" + repite("2", 17) + "\n", semilla, 3000);
    const auto piezas = delos(p.eventos, "piece");
    ASSERT_FALSE(piezas.empty());
    EXPECT_EQ(piezas[0].num("t"), 523 + 40 + 75);
    EXPECT_EQ(piezas[0].num("rows"), 1);
    EXPECT_EQ(piezas[0].num("score"), 100);
    EXPECT_EQ(piezas[0].txt("well"), pozo({".8........", "4.........", "43.......9", "44.......9"}));
}

TEST(Juego, SeisFilasDeUnGolpeCuentanComoTriple)
{
    // The straight five stands in the gap of five rows; the elevator, due at
    // every landing, pushes in a full row before the clearing.
    const uint16_t semilla = semillaque([](generador& g) {
        if (piezade(g.saca(), false) != 8) {
            return false;
        }
        g.saca();
        g.saca();
        for (int c = 0; c < 10; ++c) {
            if (g.saca() * 3 / 32768 == 0) {
                return false;
            }
            g.saca();
        }
        return true;
    });
    const partida p =
        juega("zaldor\nvelocidad 0\naceleracion 0\nlineas 10\nelevador 1\nnivel 1\naltura 5\npantalla\n"
              ".111111111\n.111111111\n.111111111\n.111111111\n.111111111\n",
              "503 5 4 4 4 4" + repite("2", 16) + "\n", semilla, 3000);
    const auto piezas = delos(p.eventos, "piece");
    ASSERT_FALSE(piezas.empty());
    EXPECT_EQ(piezas[0].num("piece"), 8);
    EXPECT_EQ(piezas[0].num("rows"), 6);
    EXPECT_EQ(piezas[0].num("t"), 523 + 40 + 6 * 75);
    EXPECT_EQ(piezas[0].num("score"), 500);
    EXPECT_EQ(piezas[0].num("lines"), 6);
    EXPECT_EQ(piezas[0].num("linestogo"), 4);
    EXPECT_EQ(piezas[0].num("bonus"), 1);
    EXPECT_EQ(piezas[0].txt("well"), std::string(200, '.'));
}

// The well a landed piece leaves, from the well before it and the catalogue.
std::string conpieza(std::string w, const evento& e)
{
    const int m = static_cast<int>(e.num("piece"));
    const int r = static_cast<int>(e.num("orient"));
    for (int i = 0; i < nladrillos[m]; ++i) {
        const int x = static_cast<int>(e.num("col")) + coord[m][r * nladrillos[m] * 2 + 2 * i];
        const int y = static_cast<int>(e.num("row")) + coord[m][r * nladrillos[m] * 2 + 2 * i + 1];
        w[static_cast<size_t>(y * 10 + x)] = static_cast<char>('0' + pcolor[m]);
    }
    return w;
}

TEST(Juego, ElAscensorSubeTrasSusPiezasYUnaLimpiezaLoReinicia)
{
    // The square fills the gap of row 19; the elevator, due every second
    // landing, then rises at the third and the fifth.
    const uint16_t semilla = semillapara(0, true);
    const partida p = juega(nivel("lineas 9\nelevador 2\n", {"11111111.."}),
                            "503 6 6 6 6" + repite("2", 19) + "\n" + "600" + repite("2", 120) + "\n",
                            semilla, 4000);
    const auto niveles = delos(p.eventos, "level");
    const auto piezas = delos(p.eventos, "piece");
    ASSERT_EQ(niveles.size(), 1u);
    ASSERT_GE(piezas.size(), 5u);
    EXPECT_EQ(piezas[0].num("rows"), 1);

    std::string antes = niveles[0].txt("well");
    const bool sube[] = {false, false, true, false, true};
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const evento& e = piezas[k];
        std::string esperado = conpieza(antes, e);
        const std::string& w = e.txt("well");
        if (k == 0) {
            esperado = pozo({"........11"});
        } else if (sube[k]) {
            EXPECT_EQ(w.substr(0, 190), esperado.substr(10, 190));
            for (size_t i = 190; i < 200; ++i) {
                EXPECT_TRUE(w[i] == '.' || (w[i] >= '1' && w[i] <= '5')) << w.substr(190);
            }
            esperado = w;
        }
        EXPECT_EQ(e.num("rows"), k == 0 ? 1 : 0);
        EXPECT_EQ(w, esperado);
        antes = w;
    }
}

TEST(Juego, LaOportunidadDeDefectoSeSacaAunqueNoHayaDefectos)
{
    // Pieces pile up in the middle, so nothing clears and nothing else draws:
    // the pieces are every other value after the first, the values between
    // being the defect chance of each new piece.
    const uint16_t semilla = 2024;
    const partida p = juega(nivel("lineas 3\n"), "503" + repite("2", 150) + "\n", semilla, 5000);
    const auto piezas = delos(p.eventos, "piece");
    ASSERT_GE(piezas.size(), 4u);
    generador g{semilla};
    int siguiente = piezade(g.saca(), true);
    for (const evento& e : piezas) {
        EXPECT_EQ(e.num("piece"), siguiente);
        g.saca();
        siguiente = piezade(g.saca(), true);
    }
    EXPECT_EQ(delos(p.eventos, "over").at(0).txt("why"), "full");
}

TEST(Juego, LaPiezaDefectuosaSoloAtiendeSonidoYSalida)
{
    // Every chance comes up: the second piece is defective and its down keys
    // are read and dropped, while the quit key still ends the game.
    const partida p = juega(nivel("lineas 3\ndefectos 1\n"), "503" + repite("2", 60) + "\n3000 q\n", 8, 6000);
    const auto piezas = delos(p.eventos, "piece");
    const auto fin = delos(p.eventos, "over");
    ASSERT_EQ(piezas.size(), 1u);
    EXPECT_LT(piezas[0].num("t"), 600);
    ASSERT_EQ(fin.size(), 1u);
    EXPECT_EQ(fin[0].num("t"), 3000);
    EXPECT_EQ(fin[0].txt("why"), "quit");
}

// In process, to start a level with the multiplier already at its top.
int juegoconbonusalto()
{
    reset_game_state();
    e = 12;
    sonido = 1;
    if (opengraph() != 0) {
        return 2;
    }
    empty_preset_screens();
    set_default_settings();
    scrrec& r = scr[2];
    r.lineas = 3;
    r.velocidad = 0;
    r.aceleracion = 0;
    r.juego = 255;
    r.altura = 4;
    for (int f = 16; f < 20; ++f) {
        for (int c = 1; c < 10; ++c) {
            r.pantalla[f][c] = 1;
        }
    }
    lastlevel = 10;
    level = 2;
    bonus = 255;
    datosdenivel();
    return game() == 0 ? 0 : 3;
}

TEST(Juego, ElBonusSeQuedaEn255)
{
    Directorio d("");
    std::ofstream(d.ruta() / "teclas.txt") << "1 4 4 4 4" << repite("2", 17) << "\n";
    const std::string teclas = (d.ruta() / "teclas.txt").string();
    const std::string traza = (d.ruta() / "traza.jsonl").string();
    const std::string semilla = std::to_string(semillapara(1, true));
    std::vector<std::string> args = {"zaldor", "--headless", "--keys", teclas, "--seed", semilla,
                                     "--trace", traza, "--until", "20000"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    EXPECT_EQ(run_program(static_cast<int>(argv.size()), argv.data(), juegoconbonusalto), 0);

    const auto eventos = leetraza(traza);
    const auto piezas = delos(eventos, "piece");
    const auto fines = delos(eventos, "levelend");
    ASSERT_EQ(piezas.size(), 1u);
    ASSERT_EQ(fines.size(), 1u);
    EXPECT_EQ(piezas[0].num("rows"), 4);
    EXPECT_EQ(piezas[0].num("bonus"), 255);
    EXPECT_EQ(piezas[0].num("score"), 5000 * 255);
    EXPECT_EQ(fines[0].num("score"), 5000 * 255 + 20 * 25 * 255 + 10000);
}

// Runs the whole program in this process and leaves its pages to look at.
int juegaaqui(const std::string& niveles, const std::string& teclas, uint16_t semilla, long hasta)
{
    Directorio d(niveles);
    std::ofstream(d.ruta() / "teclas.txt") << teclas;
    const fs::path antes = fs::current_path();
    fs::current_path(d.ruta());
    std::vector<std::string> args = {"zaldor", "--headless", "--keys", "teclas.txt", "--seed",
                                     std::to_string(semilla), "--until", std::to_string(hasta)};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    const int estado = run_program(static_cast<int>(argv.size()), argv.data(), program_main);
    fs::current_path(antes);
    return estado;
}

// The colours of the shown page inside a box, both corners included.
std::vector<int> colores(int x0, int y0, int x1, int y1)
{
    std::vector<int> vistos;
    const uint8_t* p = page_pixels(visual_page());
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const int c = p[y * SCREEN_WIDTH + x];
            if (std::find(vistos.begin(), vistos.end(), c) == vistos.end()) {
                vistos.push_back(c);
            }
        }
    }
    std::sort(vistos.begin(), vistos.end());
    return vistos;
}

int primeracolumna(int color, int y0, int y1)
{
    const uint8_t* p = page_pixels(visual_page());
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (p[y * SCREEN_WIDTH + x] == color) {
                return x;
            }
        }
    }
    return -1;
}

TEST(Juego, TextosDePremioEnSuColor)
{
    struct caso {
        const char* nombre;
        long hasta;
        int color;
    };
    // After the four-row clear of the first piece (its event at 863), the
    // award shows until the end count clears it at 1063; then the clean
    // well's award flashes in light grey, 500 ms on and 500 ms off.
    const caso casos[] = {
        {"four rows", 900, 14},
        {"clean well, shown", 1300, 7},
        {"clean well, cleared", 1800, 0},
    };
    const uint16_t semilla = semillapara(1, true);
    for (const caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        juegaaqui(nivel("lineas 3\n", std::vector<std::string>(4, ".111111111")),
                  "1 space\n2 enter\n503 4 4 4 4" + repite("2", 17) + "\n", semilla, c.hasta);
        const std::vector<int> esperados = c.color == 0 ? std::vector<int>{0} : std::vector<int>{0, c.color};
        EXPECT_EQ(colores(350, 300, 639, 339), esperados);
    }
}

TEST(Juego, TarjetaDeFase)
{
    // Three levels, so the closing level's name goes to the next stage.
    const std::string niveles = nivel("lineas 3\n") + "nivel 2\nnivel 3\n";
    const std::string teclas = "1 space\n5000 enter\n";

    juegaaqui(niveles, teclas, 1, 1000);
    EXPECT_EQ(visual_page(), 0);
    EXPECT_NE(primeracolumna(12, 24, 100), -1);
    // The number 1 from (260, 120); the name "UNO" and its newline from 287 - 12 x 4.
    const int numero = primeracolumna(13, 120, 200);
    EXPECT_GE(numero, 260);
    EXPECT_LT(numero, 280);
    const int nombre = primeracolumna(14, 252, 300);
    EXPECT_GE(nombre, 239);
    EXPECT_LT(nombre, 251);

    // Page 1 is shown while the play screen is rebuilt, then the well.
    juegaaqui(niveles, teclas, 1, 5200);
    EXPECT_EQ(visual_page(), 1);
    EXPECT_EQ(colores(0, 0, 639, 349), std::vector<int>{0});
    juegaaqui(niveles, teclas, 1, 5600);
    EXPECT_EQ(visual_page(), 0);
}

} // namespace
