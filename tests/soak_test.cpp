// Hundreds of games from random key scripts: the state a correct game keeps after every event, and recordings that replay them exactly.
//
// A failure names the generator's seed. To look at one script alone:
//   ZALDOR_SOAK_SEED=N zaldor_tests --gtest_filter='Soak*'
// runs only that seed and writes its script to soak-N.keys in the current
// directory, ready for `zaldor --headless --keys soak-N.keys`.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/pieces.h"
#include "game/program.h"
#include "tests/support/run_in_process.h"

namespace fs = std::filesystem;

namespace {

// Sanitized builds run several times slower; they play fewer scripts so each
// suite stays near two minutes.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANEADO = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANEADO = true;
#else
constexpr bool SANEADO = false;
#endif
#else
constexpr bool SANEADO = false;
#endif

constexpr int GUIONES = SANEADO ? 300 : 500;
constexpr int REPETIDOS = SANEADO ? 12 : 24;

// Five levels, so the menu takes the digits 1 and 2 and the sixth is the
// closing level, the third of stage 2 (no card of its own). The presets keep
// column 4 open, where pieces enter, so pieces left to fall clear rows and
// levels get won; anchored (8) and lasting (9) bricks stand beside it. A
// preset full row and a full row of 9s go before play; a tall preset leaves
// little room; the elevator rises at every landing on level 4, where every
// other piece is defective; acceleration runs from 0 to 100.
const char NIVELES[] =
    "# soak levels\n"
    "velocidad 50\n"
    "aceleracion 40\n"
    "nivel 1\n"
    "nombre PRIMERA\n"
    "zaldor\n"
    "lineas 2\n"
    "altura 6\n"
    "pantalla\n"
    "..9.......\n"
    ".989...8..\n"
    "8.9..9.9.8\n"
    "1234567890\n"
    "1298.67898\n"
    "1234.67.12\n"
    "nivel 2\n"
    "tetris\n"
    "lineas 2\n"
    "elevador 2\n"
    "defectos 3\n"
    "altura 4\n"
    "pantalla\n"
    "9999999999\n"
    "9234.67899\n"
    "1834.67819\n"
    "1234.67891\n"
    "nivel 3\n"
    "zaldor\n"
    "velocidad 100\n"
    "aceleracion 100\n"
    "lineas 1\n"
    "elevador 0\n"
    "defectos 0\n"
    "altura 17\n"
    "pantalla\n"
    "1234.67890\n1234.67890\n1234.67890\n1234.67890\n1234.67890\n1234.67890\n"
    "1234.67890\n1234.67890\n1234.67890\n1234.67890\n1234.67890\n1234.67890\n"
    "1234.67890\n1234.67890\n1234.67890\n1234.67890\n1239.67890\n"
    "nivel 4\n"
    "nombre CUARTA\n"
    "tetris\n"
    "velocidad 0\n"
    "aceleracion 0\n"
    "lineas 2\n"
    "elevador 1\n"
    "defectos 1\n"
    "altura 5\n"
    "pantalla\n"
    "1234.67890\n1234.67890\n1234.67890\n1234.67890\n1234.67890\n"
    "nivel 5\n"
    "zaldor\n"
    "velocidad 20\n"
    "aceleracion 10\n"
    "lineas 1\n"
    "altura 8\n"
    "pantalla\n"
    "9........9\n"
    "1234.67890\n1234.67890\n1234.67890\n1234.67890\n"
    "1.3...7.9.\n1234.67890\n8888.88888\n"
    "fin\n";

constexpr int ULTIMONIVEL = 6;
// Lines to clear by level; the closing level has none.
constexpr int LINEAS[ULTIMONIVEL + 1] = {0, 2, 2, 1, 2, 1, 0};

// The script generator's own numbers, the same on every machine.
struct Generador {
    uint64_t estado;
    uint32_t saca()
    {
        estado = estado * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(estado >> 33);
    }
    int entre(int a, int b) { return a + static_cast<int>(saca() % static_cast<uint32_t>(b - a + 1)); }
    template <typename T, size_t N>
    const T& uno(const T (&v)[N])
    {
        return v[saca() % N];
    }
};

// The play keys as the generator last defined them, in the order of the
// definition screen: left, right, rotate left, rotate right, down, mirror,
// sound, quit. Whether the definition reached the menu is the game's affair:
// a stale map still makes a pool of keys the game may answer.
struct Mapa {
    std::string tecla[8] = {"4", "6", "5", "9", "2", "8", "s", "q"};
};

const char* const EXTENDIDAS[] = {"up", "down", "left", "right", "home", "end", "pgup", "pgdn",
                                  "ins", "del", "f1", "f5", "f10", "f11", "f12"};

std::string hex(int b)
{
    char s[8];
    std::snprintf(s, sizeof s, "0x%02x", b);
    return s;
}

// A key for the definition screen: an ordinary character, an extended key,
// a control key or a byte above 127.
std::string teclanueva(Generador& g)
{
    static const char ordinarias[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-*/.,";
    static const char* const control[] = {"enter", "esc", "tab", "space", "backspace"};
    const int r = g.entre(0, 99);
    if (r < 55) {
        return std::string(1, ordinarias[g.saca() % (sizeof ordinarias - 1)]);
    }
    if (r < 80) {
        return g.uno(EXTENDIDAS);
    }
    if (r < 90) {
        return hex(g.entre(128, 255));
    }
    return g.uno(control);
}

std::string teclajuego(Generador& g, const Mapa& m)
{
    // Mirror and down come often, so most pieces are mirrored and many land early.
    static const int pesos[] = {0, 1, 2, 3, 4, 4, 5, 5, 5};
    return m.tecla[g.uno(pesos)];
}

std::string teclamenu(Generador& g)
{
    static const char* const menu[] = {"space", "space", "1", "2", "3", "0", "9", "K", "Q", "enter", "esc", "a"};
    return g.uno(menu);
}

struct Guion {
    std::string texto;
    int64_t duracion;
};

// A script of some minutes of game time: play keys, bursts typed ahead,
// menu keys, key definitions, raw and extended bytes, sound toggles, quits
// and long idle spells in which the well fills up.
Guion haceguion(uint32_t semilla)
{
    Generador g{semilla * 2654435761ULL + 1};
    Mapa mapa;
    Guion guion;
    guion.texto = "seed " + std::to_string(g.entre(0, 65535)) + "\n";
    guion.duracion = int64_t{g.entre(4, 16)} * 60000;
    int64_t t = 0;
    auto linea = [&](const std::vector<std::string>& teclas) {
        guion.texto += std::to_string(t);
        for (const std::string& k : teclas) {
            guion.texto += " " + k;
        }
        guion.texto += "\n";
    };
    while (t < guion.duracion) {
        const int r = g.entre(0, 99);
        if (r < 35) {
            t += g.entre(1, 300);
            linea({teclajuego(g, mapa)});
        } else if (r < 45) {
            // Typed ahead: several keys at one stamp, read one per pass or
            // waiting through a pause, a stage card or the game over screen.
            t += g.entre(1, 2500);
            std::vector<std::string> teclas;
            for (int n = g.entre(2, 9); n > 0; n--) {
                teclas.push_back(g.entre(0, 3) == 0 ? teclamenu(g) : teclajuego(g, mapa));
            }
            linea(teclas);
        } else if (r < 55) {
            t += g.entre(1, 1500);
            linea({teclamenu(g)});
        } else if (r < 58) {
            t += g.entre(1, 1500);
            linea({"k"});
            // The definition order; each key typed ahead or after a while.
            for (std::string& k : mapa.tecla) {
                k = teclanueva(g);
                t += g.entre(0, 1) == 0 ? 0 : g.entre(1, 1500);
                linea({k});
            }
        } else if (r < 63) {
            t += g.entre(1, 800);
            if (g.entre(0, 2) == 0) {
                linea({"0x00", g.entre(0, 1) == 0 ? hex(g.entre(0, 255)) : teclanueva(g)});
            } else {
                std::vector<std::string> altos;
                for (int n = g.entre(1, 3); n > 0; n--) {
                    altos.push_back(hex(g.entre(128, 255)));
                }
                linea(altos);
            }
        } else if (r < 66) {
            t += g.entre(1, 2000);
            linea({mapa.tecla[6]});
        } else if (r < 67) {
            t += g.entre(1, 2000);
            linea({g.entre(0, 3) == 0 ? std::string("q") : mapa.tecla[7]});
        } else if (r < 72) {
            // Hands off: the pieces fall by themselves and the well fills.
            t += g.entre(20000, 150000);
            linea({"space"});
        } else if (r < 84) {
            // A run of mirrors and turns, so every piece gets mirrored.
            for (int n = g.entre(5, 30); n > 0; n--) {
                t += g.entre(1, 40);
                linea({g.entre(0, 2) == 0 ? mapa.tecla[g.entre(2, 3)] : mapa.tecla[5]});
            }
        } else {
            // Answering the screens between games.
            t += g.entre(200, 4000);
            linea({"space"});
            t += g.entre(1, 3000);
            linea({g.entre(0, 1) == 0 ? "space" : teclamenu(g)});
        }
    }
    return guion;
}

// One trace line: numbers, texts and the key list, by field name.
struct Evento {
    std::map<std::string, std::string> campos;
    std::string linea;

    bool tiene(const std::string& k) const { return campos.count(k) != 0; }
    long long num(const std::string& k) const
    {
        auto i = campos.find(k);
        return i == campos.end() ? -999999 : std::strtoll(i->second.c_str(), nullptr, 10);
    }
    std::string txt(const std::string& k) const
    {
        auto i = campos.find(k);
        return i == campos.end() ? "" : i->second;
    }
};

// The trace is flat JSON: integers, strings without escapes, one list of integers.
bool leeevento(const std::string& l, Evento& e)
{
    e.campos.clear();
    e.linea = l;
    size_t i = 0;
    if (l.empty() || l[0] != '{' || l.back() != '}') {
        return false;
    }
    i = 1;
    while (i < l.size() && l[i] != '}') {
        if (l[i] != '"') {
            return false;
        }
        size_t fin = l.find('"', i + 1);
        if (fin == std::string::npos || fin + 1 >= l.size() || l[fin + 1] != ':') {
            return false;
        }
        std::string clave = l.substr(i + 1, fin - i - 1);
        i = fin + 2;
        std::string valor;
        if (l[i] == '"') {
            size_t cierre = l.find('"', i + 1);
            if (cierre == std::string::npos) {
                return false;
            }
            valor = l.substr(i + 1, cierre - i - 1);
            i = cierre + 1;
        } else {
            const char tope = l[i] == '[' ? ']' : 0;
            while (i < l.size() && (tope != 0 ? l[i] != tope : (l[i] != ',' && l[i] != '}'))) {
                valor += l[i++];
            }
            if (tope != 0) {
                valor += l[i++];
            }
        }
        e.campos[clave] = valor;
        if (i < l.size() && l[i] == ',') {
            i++;
        }
    }
    return true;
}

// Awards of one clearing by its row count, and of the empty rows at a level's end.
uint32_t puntosdelineas(long long n)
{
    return n == 1 ? 100 : n == 2 ? 250 : n == 4 ? 5000 : n == 5 ? 25000 : 500;
}

uint32_t extrafinal(long long vacias)
{
    return vacias == 18 ? 500 : vacias == 19 ? 2000 : vacias == 20 ? 10000 : 0;
}

// What the soak saw, to show that the scripts reach what they are meant to.
struct Cobertura {
    long partidas = 0;
    long llenas = 0;
    long abandonos = 0;
    long piezas = 0;
    long espejadas = 0;
    long limpiezas = 0;
    long multiples = 0;
    long niveles = 0;
    long definiciones = 0;
    long salidas = 0;
    long nivelmaximo = 0;
};

// The state a correct game keeps, checked after every event. Returns the
// first fault found, or an empty text.
std::string compruebatraza(const std::string& traza, Cobertura& c)
{
    long long antes = 0;
    bool enpartida = false;
    bool enjuego = false;        // between a level event and the end of that level
    long long nivel = 0;
    long long score = 0;
    long long lines = 0;
    long long linestogo = 0;
    long long bonus = 1;
    long long maxscore = 0;
    long long maxlines = 0;
    long long scorefinal = -1;
    long long linesfinal = -1;
    bool acabado = false;
    int numero = 0;
    Evento e;
    for (const std::string& l : lineasde(traza)) {
        numero++;
        auto falla = [&](const std::string& que) { return "event " + std::to_string(numero) + ": " + que + "\n  " + l; };
        if (!leeevento(l, e) || !e.tiene("t") || !e.tiene("ev")) {
            return falla("not a trace line");
        }
        if (acabado) {
            return falla("an event after quit");
        }
        const long long t = e.num("t");
        if (t < antes) {
            return falla("time went back");
        }
        antes = t;
        const std::string ev = e.txt("ev");

        if (ev == "level" || ev == "piece") {
            const std::string pozo = e.txt("well");
            if (pozo.size() != 200) {
                return falla("the well is not 200 cells");
            }
            for (char celda : pozo) {
                if (celda != '.' && (celda < '0' || celda > '9')) {
                    return falla("a well cell that is neither empty nor 0 to 9");
                }
            }
            const long long speed = e.num("speed");
            if (speed < 0 || speed > 600) {
                return falla("speed outside 0 to 600");
            }
            const long long b = e.num("bonus");
            if (b < 1 || b > 255) {
                return falla("bonus outside 1 to 255");
            }
            if (e.num("score") < score) {
                return falla("the score went down");
            }
            const long long n = e.num("level");
            if (n < 1 || n > ULTIMONIVEL) {
                return falla("no such level");
            }
            if (e.num("linestogo") > LINEAS[n]) {
                return falla("more lines to go than the level has");
            }
        }

        if (ev == "menu") {
            const long long code = e.num("code");
            if (code != 0 && code != 1 && code != -1 && (code < 49 || code > 50)) {
                return falla("a menu code the menu cannot give here");
            }
            if (enpartida) {
                return falla("the menu returned in the middle of a game");
            }
            if (code == 0 || code >= 49) {
                enpartida = true;
                nivel = code == 0 ? 1 : (code - 49) * 3 + 1;
                score = 0;
                lines = 0;
                bonus = 1;
                scorefinal = -1;
                c.partidas++;
            }
        } else if (ev == "keys") {
            c.definiciones++;
        } else if (ev == "level") {
            if (!enpartida || enjuego) {
                return falla("a level outside a game");
            }
            if (e.num("level") != nivel) {
                return falla("not the level that comes next");
            }
            if (e.num("score") != score) {
                return falla("the score changed between levels");
            }
            // Bonus goes back to 1 at a stage card, otherwise it is carried.
            const long long b = e.num("bonus");
            if ((nivel - 1) % 3 == 0 ? b != 1 : b != bonus) {
                return falla("the bonus was not carried or reset as it should");
            }
            if (e.num("linestogo") != LINEAS[nivel]) {
                return falla("the level did not start with its lines");
            }
            enjuego = true;
            bonus = b;
            linestogo = e.num("linestogo");
            c.nivelmaximo = std::max<long>(c.nivelmaximo, static_cast<long>(nivel));
        } else if (ev == "piece") {
            if (!enjuego || e.num("level") != nivel) {
                return falla("a piece outside its level");
            }
            const long long m = e.num("piece");
            const long long r = e.num("orient");
            const bool cuatro = nivel == 2 || nivel == 4;
            if (m < 0 || m >= PIECE_COUNT || (cuatro ? m > 6 : m < 7) || r < 0 || r >= npos[m]) {
                return falla("a piece or orientation of the wrong set");
            }
            c.piezas++;
            c.espejadas += m >= 18;
            const std::string pozo = e.txt("well");
            long long altura = 0;
            for (int i = 0; i < 200; i++) {
                if (pozo[static_cast<size_t>(i)] != '.') {
                    altura = 20 - i / 10;
                    break;
                }
            }
            if (e.num("height") != altura) {
                return falla("height does not agree with the well");
            }
            const long long filas = e.num("rows");
            if (filas < 0 || filas > 20) {
                return falla("rows outside 0 to 20");
            }
            const long long esperado = score + (filas > 0 ? puntosdelineas(filas) * bonus : 0);
            if (e.num("score") != esperado) {
                return falla("the score is not the award times the bonus (expected " + std::to_string(esperado) + ")");
            }
            if (e.num("lines") != lines + filas) {
                return falla("lines did not grow by the rows cleared");
            }
            const long long quedan = linestogo > filas ? linestogo - filas : 0;
            if (e.num("linestogo") != quedan) {
                return falla("linestogo did not fall by the rows cleared");
            }
            long long b = bonus;
            if ((filas == 4 || filas == 5) && b < 255) {
                b++;
            }
            if (e.num("bonus") != b) {
                return falla("the bonus did not follow the clear");
            }
            c.limpiezas += filas > 0;
            c.multiples += filas >= 4;
            score = e.num("score");
            lines = e.num("lines");
            linestogo = quedan;
            bonus = b;
        } else if (ev == "levelend") {
            if (!enjuego || e.num("level") != nivel || (linestogo != 0) || nivel == ULTIMONIVEL) {
                return falla("a level ended that could not");
            }
            const long long vacias = e.num("empty");
            if (vacias < 0 || vacias > 20) {
                return falla("empty rows outside 0 to 20");
            }
            long long esperado = score + 25 * bonus * vacias + extrafinal(vacias);
            if (nivel + 1 == ULTIMONIVEL) {
                esperado += 1000000;
            }
            if (e.num("score") != esperado) {
                return falla("the end-of-level award is wrong (expected " + std::to_string(esperado) + ")");
            }
            score = esperado;
            nivel++;
            enjuego = false;
            c.niveles++;
        } else if (ev == "over") {
            if (!enjuego || e.num("level") != nivel) {
                return falla("a game ended outside its level");
            }
            if (e.num("score") != score || e.num("lines") != lines) {
                return falla("the game over counters differ from the last piece's");
            }
            const std::string why = e.txt("why");
            if (why != "full" && why != "quit") {
                return falla("no such reason");
            }
            c.llenas += why == "full";
            c.abandonos += why == "quit";
            scorefinal = score;
            linesfinal = lines;
            enjuego = false;
            enpartida = false;
        } else if (ev == "records") {
            if (scorefinal < 0) {
                return falla("records without a game over");
            }
            const long long ms = e.num("maxscore");
            const long long ml = e.num("maxlines");
            if (ms < scorefinal || ml < linesfinal) {
                return falla("a record below the game just ended");
            }
            if (ms != std::max(maxscore, scorefinal) || ml != std::max(maxlines, linesfinal)) {
                return falla("the records are not the best of the run");
            }
            maxscore = ms;
            maxlines = ml;
            scorefinal = -1;
        } else if (ev == "quit") {
            if (enpartida) {
                return falla("quit in the middle of a game");
            }
            acabado = true;
            c.salidas++;
        } else if (ev != "menu") {
            return falla("unknown event");
        }
    }
    return "";
}

// A scratch directory with the shipped tile file and the soak's levels,
// current while the runs look for their data there.
class Soak : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(fs::path(ZALDOR_DATA_DIR) / "evgraph.dat", dir_ / "evgraph.dat");
        escribefichero(dir_ / "levels.dat", NIVELES);
        antes_ = fs::current_path();
        fs::current_path(dir_.ruta());
    }
    void TearDown() override { fs::current_path(antes_); }

    // The seeds to play: all of them, or the one asked for (whose script is then kept).
    std::vector<uint32_t> semillas(int cuantas)
    {
        std::vector<uint32_t> s;
        const char* una = std::getenv("ZALDOR_SOAK_SEED");
        if (una != nullptr && *una != '\0') {
            const uint32_t n = static_cast<uint32_t>(std::strtoul(una, nullptr, 10));
            escribefichero((antes_ / ("soak-" + std::to_string(n) + ".keys")).string(), haceguion(n).texto);
            s.push_back(n);
            return s;
        }
        for (int i = 0; i < cuantas; i++) {
            s.push_back(static_cast<uint32_t>(i));
        }
        return s;
    }

    std::string operator/(const std::string& nombre) const { return dir_ / nombre; }

    Carpeta dir_;
    fs::path antes_;
};

TEST_F(Soak, PartidasAlAzarGuardanSuEstado)
{
    ASSERT_EQ(corre({"--check"}, program_main).estado, 0) << "the soak's level file has errors";
    Cobertura c;
    for (uint32_t semilla : semillas(GUIONES)) {
        const Guion g = haceguion(semilla);
        escribefichero(*this / "k", g.texto);
        Resultado r = corre({"--headless", "--keys", *this / "k", "--until", std::to_string(g.duracion), "--trace",
                             *this / "t"},
                            program_main);
        ASSERT_EQ(r.estado, 0) << "seed " << semilla << "\n" << r.errores;
        ASSERT_EQ(r.errores, "") << "seed " << semilla;
        const std::string fallo = compruebatraza(leefichero(*this / "t"), c);
        ASSERT_EQ(fallo, "") << "seed " << semilla;
    }
    std::printf("soak: %ld games (%ld filled, %ld quit), %ld runs quit at the menu, %ld pieces (%ld mirrored), "
                "%ld clears (%ld of 4 or more), %ld levels won, highest level %ld, %ld key definitions\n",
                c.partidas, c.llenas, c.abandonos, c.salidas, c.piezas, c.espejadas, c.limpiezas, c.multiples,
                c.niveles, c.nivelmaximo, c.definiciones);
    if (std::getenv("ZALDOR_SOAK_SEED") == nullptr) {
        // The scripts reach what they are for; a generator that drifted
        // into playing nothing would pass every check above.
        EXPECT_GE(c.partidas, 100);
        EXPECT_GT(c.llenas, 0);
        EXPECT_GT(c.abandonos, 0);
        EXPECT_GT(c.salidas, 0);
        EXPECT_GT(c.espejadas, 0);
        EXPECT_GT(c.multiples, 0);
        EXPECT_GT(c.definiciones, 0);
        EXPECT_EQ(c.nivelmaximo, ULTIMONIVEL);
    }
}

// The recording of a run, replayed headless, gives the same trace, the same
// pictures and the same sound, and records itself the same again.
TEST_F(Soak, LasGrabacionesRepitenLaPartida)
{
    const int paso = GUIONES / REPETIDOS;
    std::vector<uint32_t> todas = semillas(GUIONES);
    for (size_t i = 0; i < todas.size(); i += todas.size() == 1 ? 1 : static_cast<size_t>(paso)) {
        const uint32_t semilla = todas[i];
        const Guion g = haceguion(semilla);
        escribefichero(*this / "k", g.texto);
        Generador elige{semilla + 99u};
        const std::string hasta = std::to_string(g.duracion);
        std::vector<std::string> fotos;
        for (int n = 0; n < 3; n++) {
            fotos.push_back(std::to_string(elige.entre(0, static_cast<int>(g.duracion) - 1)));
        }
        auto salidas = [&](const std::string& sufijo) {
            std::vector<std::string> a = {"--headless", "--until", hasta, "--trace", *this / ("t" + sufijo),
                                          "--wav", *this / ("w" + sufijo), "--record", *this / ("r" + sufijo),
                                          "--shot", "end:" + *this / ("fin" + sufijo)};
            for (size_t f = 0; f < fotos.size(); f++) {
                a.push_back("--shot");
                a.push_back(fotos[f] + ":" + *this / ("f" + std::to_string(f) + sufijo));
            }
            return a;
        };
        std::vector<std::string> uno = salidas("1");
        uno.insert(uno.end(), {"--keys", *this / "k"});
        Resultado r1 = corre(uno, program_main);
        ASSERT_EQ(r1.estado, 0) << "seed " << semilla << "\n" << r1.errores;
        std::vector<std::string> dos = salidas("2");
        dos.insert(dos.end(), {"--keys", *this / "r1"});
        Resultado r2 = corre(dos, program_main);
        ASSERT_EQ(r2.estado, 0) << "seed " << semilla << "\n" << r2.errores;

        const std::string traza = leefichero(*this / "t1");
        EXPECT_FALSE(traza.empty()) << "seed " << semilla;
        EXPECT_TRUE(traza == leefichero(*this / "t2")) << "seed " << semilla << ": the traces differ";
        EXPECT_TRUE(leefichero(*this / "w1") == leefichero(*this / "w2")) << "seed " << semilla << ": the sound differs";
        EXPECT_TRUE(leefichero(*this / "r1") == leefichero(*this / "r2"))
            << "seed " << semilla << ": the replay recorded other keys";
        for (const std::string& f : {std::string("fin"), std::string("f0"), std::string("f1"), std::string("f2")}) {
            const std::string a = leefichero(*this / (f + "1"));
            EXPECT_FALSE(a.empty()) << "seed " << semilla << " " << f;
            EXPECT_TRUE(a == leefichero(*this / (f + "2"))) << "seed " << semilla << ": shot " << f << " differs";
        }
    }
}

}  // namespace
