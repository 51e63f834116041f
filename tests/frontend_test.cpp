// Whole runs of the program, headless, through key scripts: the menu, the key
// definition, the game over screen, the records and the ways a run ends.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/square_wave.h"
#include "tests/support/run_in_process.h"

namespace {

namespace fs = std::filesystem;

// One event of the trace: numbers, texts and the key list, by field name.
struct Evento {
    std::map<std::string, long long> numeros;
    std::map<std::string, std::string> textos;
    std::vector<long long> lista;

    std::string ev() const { return textos.count("ev") ? textos.at("ev") : ""; }
    long long n(const std::string& campo) const
    {
        auto i = numeros.find(campo);
        EXPECT_NE(i, numeros.end()) << "no field " << campo << " in a " << ev() << " event";
        return i == numeros.end() ? -999999 : i->second;
    }
};

// The trace is flat JSON: numbers, strings and one list of numbers.
Evento leeevento(const std::string& linea)
{
    Evento ev;
    size_t i = 0;
    auto blancos = [&] {
        while (i < linea.size() && (linea[i] == ' ' || linea[i] == '\t')) {
            i++;
        }
    };
    auto cadena = [&] {
        std::string s;
        i++;
        while (i < linea.size() && linea[i] != '"') {
            s += linea[i++];
        }
        i++;
        return s;
    };
    auto numero = [&] {
        size_t usados = 0;
        long long v = std::stoll(linea.substr(i), &usados);
        i += usados;
        return v;
    };
    blancos();
    if (i >= linea.size() || linea[i] != '{') {
        ADD_FAILURE() << "not an object: " << linea;
        return ev;
    }
    i++;
    for (;;) {
        blancos();
        if (i >= linea.size() || linea[i] == '}') {
            break;
        }
        std::string campo = cadena();
        blancos();
        i++;  // the colon
        blancos();
        if (linea[i] == '"') {
            ev.textos[campo] = cadena();
        } else if (linea[i] == '[') {
            i++;
            for (;;) {
                blancos();
                if (linea[i] == ']') {
                    i++;
                    break;
                }
                ev.lista.push_back(numero());
                blancos();
                if (linea[i] == ',') {
                    i++;
                }
            }
        } else {
            ev.numeros[campo] = numero();
        }
        blancos();
        if (i < linea.size() && linea[i] == ',') {
            i++;
        }
    }
    return ev;
}

std::string leefichero(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void escribefichero(const fs::path& p, const std::string& texto)
{
    std::ofstream f(p, std::ios::binary);
    f << texto;
}

// Levels 1 to 7: lastlevel is 8, so the menu takes the stage digits 1 and 2.
const char* const SIETENIVELES =
    "nivel 1\nnivel 2\nnivel 3\nnivel 4\nnivel 5\nnivel 6\nnivel 7\n";

// Four-brick pieces; with seed 12 the first piece is the straight four,
// upright, and the bottom row waits for it in column 4.
const char* const NIVELHUECO =
    "tetris\nnivel 1\nlineas 5\naltura 1\npantalla\n1111.11111\n";
const char* const SEMILLARECTA = "12";

// A scratch directory holding the tile file and a level file, where the
// program runs headless.
class Frontal : public ::testing::Test {
protected:
    fs::path dir;
    std::string salida;
    std::vector<Evento> eventos;

    void SetUp() override
    {
        std::string plantilla = (fs::temp_directory_path() / "zaldorfrontXXXXXX").string();
        ASSERT_NE(mkdtemp(plantilla.data()), nullptr);
        dir = plantilla;
        fs::copy_file(fs::path(ZALDOR_DATA_DIR) / "evgraph.dat", dir / "evgraph.dat");
    }

    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void niveles(const std::string& texto) { escribefichero(dir / "levels.dat", texto); }

    // Runs with the script; returns the exit status and keeps the output
    // and the trace.
    int corre(const std::string& guion, const std::string& semilla = "1",
              const std::string& extra = "")
    {
        escribefichero(dir / "keys.txt", guion);
        std::string orden = "cd '" + dir.string() + "' && '" + lone_binary() +
                            "' --headless --keys keys.txt --trace trace.jsonl --seed " +
                            semilla + " " + extra + " > salida.txt 2> errores.txt";
        int estado = std::system(orden.c_str());
        salida = leefichero(dir / "salida.txt");
        eventos.clear();
        std::ifstream traza(dir / "trace.jsonl");
        std::string linea;
        while (std::getline(traza, linea)) {
            if (!linea.empty()) {
                eventos.push_back(leeevento(linea));
            }
        }
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }

    std::vector<Evento> de(const std::string& ev) const
    {
        std::vector<Evento> r;
        for (const Evento& e : eventos) {
            if (e.ev() == ev) {
                r.push_back(e);
            }
        }
        return r;
    }

    // (t, code) of every menu event.
    std::vector<std::pair<long long, long long>> menus() const
    {
        std::vector<std::pair<long long, long long>> r;
        for (const Evento& e : de("menu")) {
            r.emplace_back(e.n("t"), e.n("code"));
        }
        return r;
    }
};

using Menu = std::vector<std::pair<long long, long long>>;

struct CasoMenu {
    const char* nombre;
    const char* guion;
    Menu esperado;
};

TEST_F(Frontal, MenuResponde)
{
    const CasoMenu casos[] = {
        {"space starts at stage 1", "500 space\n", {{500, 0}}},
        {"3 is above the bound, 2 is taken on the next poll", "500 3 2\n", {{501, 50}}},
        {"0, K and Q are dropped", "500 0 K Q\n900 q\n", {{900, -1}}},
        {"an extended key is judged by its scan code", "500 0x00 0x31\n", {{501, 49}}},
        {"bytes above 127 are negative and never answer", "500 0xB1 0xF1 0xEB 0xA0 space\n",
         {{504, 0}}},
        {"keys waiting when the menu opens are discarded", "0 space\n700 q\n", {{700, -1}}},
        {"five prompts of 1000 polls; a key after the last poll is discarded",
         "5000 1\n5500 space\n", {{6000, 0}}},
        {"a key typed during the pause answers the first prompt", "5001 q\n", {{6000, -1}}},
    };
    niveles(SIETENIVELES);
    for (const CasoMenu& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(corre(c.guion), 0);
        EXPECT_EQ(menus(), c.esperado);
    }
}

TEST_F(Frontal, MenuEligeFase)
{
    niveles(SIETENIVELES);
    // The second stage begins at level 4; its card waits for the space.
    EXPECT_EQ(corre("500 2\n600 space\n"), 0);
    ASSERT_EQ(de("level").size(), 1u);
    EXPECT_EQ(de("level")[0].n("level"), 4);
}

TEST_F(Frontal, ProgramaSaleDelMenu)
{
    niveles(SIETENIVELES);
    EXPECT_EQ(corre("300 q\n+5000 space\n"), 0);
    ASSERT_EQ(eventos.size(), 2u);
    EXPECT_EQ(eventos[0].ev(), "menu");
    EXPECT_EQ(eventos[0].n("code"), -1);
    EXPECT_EQ(eventos[1].ev(), "quit");
    EXPECT_EQ(eventos[1].n("t"), 300);
}

TEST_F(Frontal, ProgramaFicheroConErrores)
{
    niveles("nivel 1\nlineas 0\nvelocidad 101\n");
    EXPECT_EQ(corre("100 space\n"), 1);
    const std::string total = "\nTotal errors : 2 \n\n";
    ASSERT_GE(salida.size(), total.size());
    EXPECT_EQ(salida.substr(salida.size() - total.size()), total);
    EXPECT_TRUE(eventos.empty());

    EXPECT_EQ(corre("100 space\n", "1", "--check"), 1);
    niveles(SIETENIVELES);
    EXPECT_EQ(corre("100 space\n", "1", "--check"), 0);
    EXPECT_EQ(salida.find("Total errors"), std::string::npos) << salida;
    EXPECT_TRUE(eventos.empty());

    fs::remove(dir / "levels.dat");
    EXPECT_EQ(corre("100 space\n"), 1);
    EXPECT_NE(salida.find("\nTotal errors : 1 \n\n"), std::string::npos) << salida;
    EXPECT_TRUE(eventos.empty());
}

TEST_F(Frontal, TeclasDefinidasMandanEnJuego)
{
    niveles(NIVELHUECO);
    // All eight typed ahead: one action a second. Then in play: the old
    // "4" does nothing, "K" acts as the left arrow, "P" as the down arrow,
    // and "z" is the new quit key.
    const char* guion =
        "100 k\n"
        "200 left right a b down m x z\n"
        "9000 space\n"
        "9100 space\n"
        "11000 4 4 K K left\n"
        "11100 P P P P P P P P P P P P P P P P down\n"
        "14000 z\n";
    EXPECT_EQ(corre(guion, SEMILLARECTA), 0);

    ASSERT_EQ(de("keys").size(), 1u);
    const Evento teclas = de("keys")[0];
    EXPECT_EQ(teclas.n("t"), 8200);
    EXPECT_EQ(teclas.lista, (std::vector<long long>{'a', 'b', 77, 75, 80, 'x', 'z', 'm'}));
    EXPECT_EQ(menus(), (Menu{{8200, 1}, {9000, 0}}));

    ASSERT_GE(de("piece").size(), 1u);
    const Evento pieza = de("piece")[0];
    ASSERT_EQ(pieza.n("piece"), 1) << "the seed no longer gives the straight four first";
    EXPECT_EQ(pieza.n("col"), 1);
    EXPECT_EQ(pieza.n("row"), 15);  // on the bottom row's brick in column 1

    ASSERT_EQ(de("over").size(), 1u);
    EXPECT_EQ(de("over")[0].n("t"), 14000);
    EXPECT_EQ(de("over")[0].textos.at("why"), "quit");
}

// The shown key is the typed character, or "*" for an extended key, both
// while the new key shows and when the screen is visited again.
TEST_F(Frontal, TeclasAsteriscoParaExtendidas)
{
    niveles(SIETENIVELES);
    auto fotos = [&](const std::string& izquierda) {
        const std::string guion = "100 k\n200 " + izquierda +
                                  " right a b down m x z\n9000 k\n12000 q\n";
        EXPECT_EQ(corre(guion, "1", "--shot 700:nueva.png --shot 9500:vuelta.png"), 0);
        return std::make_pair(leefichero(dir / "nueva.png"), leefichero(dir / "vuelta.png"));
    };
    const auto flecha = fotos("left");
    const auto asterisco = fotos("*");
    const auto letra = fotos("a");
    ASSERT_FALSE(flecha.first.empty());
    ASSERT_FALSE(flecha.second.empty());
    EXPECT_EQ(flecha.first, asterisco.first);
    EXPECT_EQ(flecha.second, asterisco.second);
    EXPECT_NE(flecha.first, letra.first);
    EXPECT_NE(flecha.second, letra.second);
}

// Samples of the data chunk of a 16-bit mono WAV file.
std::vector<int16_t> muestraswav(const std::string& wav)
{
    std::vector<int16_t> r;
    size_t i = 12;
    while (i + 8 <= wav.size()) {
        const std::string id = wav.substr(i, 4);
        uint32_t largo = 0;
        for (int b = 3; b >= 0; b--) {
            largo = largo << 8 | static_cast<uint8_t>(wav[i + 4 + b]);
        }
        if (id == "data") {
            for (size_t k = i + 8; k + 1 < i + 8 + largo && k + 1 < wav.size(); k += 2) {
                r.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[k]) |
                                                 static_cast<uint8_t>(wav[k + 1]) << 8));
            }
            break;
        }
        i += 8 + largo + (largo & 1);
    }
    return r;
}

// The quit key ends the game at 1000: the sweep (or the silent pause) runs
// first, the keys typed meanwhile are discarded, and two reads close it.
TEST_F(Frontal, GameoverBarridoOPausa)
{
    struct Caso {
        const char* nombre;
        const char* guion;
        long long pausa;
    } const casos[] = {
        {"sound on: 400 steps of four 1 ms tones", "100 space\n200 space\n1000 q\n"
                                                   "+1600 x\n+1 a\n+1 b\n", 1600},
        {"sound off: a silent 2000 ms", "100 space\n200 space\n900 s\n1000 q\n"
                                        "+2000 x\n+1 a\n+1 b\n", 2000},
    };
    niveles(SIETENIVELES);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(corre(c.guion, "1", "--wav sonido.wav --until 4000"), 0);
        ASSERT_EQ(de("over").size(), 1u);
        ASSERT_EQ(de("over")[0].n("t"), 1000);
        ASSERT_EQ(de("records").size(), 1u);
        EXPECT_EQ(de("records")[0].n("t"), 1000 + c.pausa + 2);

        // From the quit key to the first read: the sweep, or nothing.
        SquareWave onda;
        std::vector<int16_t> esperado;
        for (int f = 500; f > 100 && c.pausa == 1600; f--) {
            for (int d = 1; d <= 4; d++) {
                const int64_t t = 1000 + (500 - f) * 4 + d - 1;
                onda.change(static_cast<uint32_t>(f / d));
                for (int64_t k = sample_at(t); k < sample_at(t + 1); k++) {
                    esperado.push_back(onda.next_sample());
                }
            }
        }
        const int64_t desde = sample_at(1000);
        while (static_cast<int64_t>(esperado.size()) < sample_at(1000 + c.pausa + 1) - desde) {
            esperado.push_back(0);
        }
        const std::vector<int16_t> oido = muestraswav(leefichero(dir / "sonido.wav"));
        const int64_t hasta = desde + static_cast<int64_t>(esperado.size());
        ASSERT_GE(static_cast<int64_t>(oido.size()), hasta);
        const std::vector<int16_t> tramo(oido.begin() + desde, oido.begin() + hasta);
        EXPECT_TRUE(tramo == esperado);
    }
}

// A first game scores one line; a second scores nothing and leaves the
// records. An extended key at the first read also answers the second.
TEST_F(Frontal, GameoverRecordsDeLaCorrida)
{
    niveles(NIVELHUECO);
    const char* guion =
        "100 space\n"
        "200 space\n"
        "1000 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"
        "3000 q\n"
        "+1700 a\n"
        "+1 b\n"
        "+500 space\n"
        "+100 space\n"
        "+1000 q\n"
        "+1700 left\n";
    EXPECT_EQ(corre(guion, SEMILLARECTA), 0);

    const std::vector<Evento> fines = de("over");
    ASSERT_EQ(fines.size(), 2u);
    ASSERT_EQ(de("piece").size(), 1u);
    ASSERT_EQ(de("piece")[0].n("piece"), 1) << "the seed no longer gives the straight four first";
    EXPECT_EQ(fines[0].n("score"), 100);
    EXPECT_EQ(fines[0].n("lines"), 1);
    EXPECT_EQ(fines[1].n("score"), 0);
    EXPECT_EQ(fines[1].n("lines"), 0);

    const std::vector<Evento> records = de("records");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].n("t"), 3000 + 1700 + 1);
    EXPECT_EQ(records[0].n("maxscore"), 100);
    EXPECT_EQ(records[0].n("maxlines"), 1);
    EXPECT_EQ(records[1].n("t"), fines[1].n("t") + 1700);
    EXPECT_EQ(records[1].n("maxscore"), 100);
    EXPECT_EQ(records[1].n("maxlines"), 1);
}

}  // namespace
