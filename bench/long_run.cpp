// Long run: a bot plays the endless closing level for hours of game time, headless, and the trace is checked event by event.
//
// Usage: maraton [DATOS [HORAS [SEMILLA]]]
//   DATOS    directory holding evgraph.dat (default: data of the current directory)
//   HORAS    game time to play, in hours (default 10)
//   SEMILLA  the game's seed (default 4242)
//
// The level file holds one short level, so the closing level (elevator and
// defects on, five-brick pieces) comes at once. The bot sees the falling
// piece in the miniature well, as a player would, places it by a plain
// heuristic that likes clearing four or five rows, and drops it. A game lost
// is followed by another. Two runs: one with the counters as the bot earns
// them, one where they are set near their tops (bonus 255, score and lines
// just below their wrap) on reaching the closing level, which no bot climbs
// to by itself. Each must end by its time limit; every piece event is
// checked against the one before: awards times the bonus, lines, the bonus
// held at 255, speed within 0 to 600, the height against the well, the
// counters wrapping as their widths give. Prints the figures; exit status 0
// when all held.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/state.h"
#include "game/pieces.h"
#include "game/well.h"
#include "game/program.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/harness/pilot.h"
#include "platform/harness/run.h"
#include "tests/support/placement_bot.h"

namespace fs = std::filesystem;

namespace {

// One level of one line, its preset leaving column 4 open where pieces
// enter: the closing level follows after the first row.
const char NIVELES[] =
    "nivel 1\n"
    "nombre MARATON\n"
    "lineas 1\n"
    "altura 1\n"
    "pantalla\n"
    "1234.67890\n";

struct Bot {
    bool arriba = false;         // set the counters near their tops on the closing level
    bool puesto = false;         // done for the game being played
    int64_t ultimoenvio = -1;    // one byte per game millisecond: no discard loop runs for ever
    Plan plan;
};
Bot bot;

// The falling piece as painted in the miniature of the level being played:
// cells painted there over empty well cells, matched against every shape.
bool observa(Lugar& visto)
{
    const uint8_t* p = page_pixels(0);
    int xs[5];
    int ys[5];
    int cuantas = 0;
    int color = -1;
    for (int fila = 0; fila < 20; fila++) {
        for (int col = 0; col < 10; col++) {
            const uint8_t c = enminiatura(p, fila, col);
            if (matriz[fila][col] == EMPTY && c != 0) {
                if (cuantas == 5) {
                    return false;
                }
                xs[cuantas] = col;
                ys[cuantas] = fila;
                color = c;
                cuantas++;
            }
        }
    }
    if (cuantas == 0) {
        return false;
    }
    for (int16_t m = static_cast<int16_t>(primerapieza()); m <= ultimapieza(); m++) {
        if (nladrillos[m] != cuantas || pcolor[m] + 8 != color) {
            continue;
        }
        for (int8_t r = 0; r < npos[m]; r++) {
            // The origin that puts brick 0 on each painted cell in turn.
            for (int k = 0; k < cuantas; k++) {
                Lugar l{m, r, 0, 0};
                l.col = static_cast<int8_t>(xs[k] - coord[m][r * cuantas * 2]);
                l.row = static_cast<int8_t>(ys[k] - coord[m][r * cuantas * 2 + 1]);
                bool igual = true;
                for (int i = 0; i < cuantas && igual; i++) {
                    bool hay = false;
                    for (int j = 0; j < cuantas; j++) {
                        hay = hay || (xs[j] == brickx(l, i) && ys[j] == bricky(l, i));
                    }
                    igual = hay;
                }
                if (igual) {
                    visto = l;
                    return true;
                }
            }
        }
    }
    return false;
}

// Higher is better, by the classic features of stacking games: a low
// landing, rows cleared with the piece's own bricks, few changes between
// full and empty cells along rows and columns, no holes, no deep wells. Four
// and five rows at once count extra: they raise the bonus.
double valoracaida(const Lugar& p)
{
    int8_t w[20][10];
    int propias;
    const int llenas = asienta(p, w, propias);
    const int n = nladrillos[p.m];
    int arriba = 20;
    int abajo = 0;
    for (int i = 0; i < n; i++) {
        arriba = bricky(p, i) < arriba ? bricky(p, i) : arriba;
        abajo = bricky(p, i) > abajo ? bricky(p, i) : abajo;
    }
    const double altura = 20 - (arriba + abajo) / 2.0;
    int cambiosfila = 0;
    int cambioscol = 0;
    int huecos = 0;
    int pozos = 0;
    for (int fila = 0; fila < 20; fila++) {
        bool antes = true;   // the walls count as full
        for (int col = 0; col < 10; col++) {
            const bool lleno = w[fila][col] != EMPTY;
            cambiosfila += lleno != antes;
            antes = lleno;
        }
        cambiosfila += !antes;
    }
    for (int col = 0; col < 10; col++) {
        bool antes = false;
        int hondo = 0;
        for (int fila = 0; fila < 20; fila++) {
            const bool lleno = w[fila][col] != EMPTY;
            cambioscol += lleno != antes;
            huecos += !lleno && antes;
            antes = lleno;
            const bool izq = col == 0 || w[fila][col - 1] != EMPTY;
            const bool dcha = col == 9 || w[fila][col + 1] != EMPTY;
            if (!lleno && izq && dcha && col != 9) {
                hondo++;
                pozos += hondo;
            } else {
                hondo = 0;
            }
        }
        cambioscol += !antes;
    }
    int enpozo = 0;
    for (int i = 0; i < n; i++) {
        enpozo += brickx(p, i) == 9;
    }
    const double quieto = llenas >= 4 ? 30.0 * llenas : -3.0 * enpozo;
    return -altura + llenas * propias - cambiosfila - cambioscol - 4.0 * huecos - pozos + quieto;
}

void pilota(bool blocking)
{
    const int64_t ahora = game_time();
    // A blocking read always gets its key; a discard loop asks without blocking.
    if (!blocking && ahora <= bot.ultimoenvio) {
        return;
    }
    // The stage card, the game over screen and the menu: any key will do,
    // and space starts a game.
    Lugar visto;
    if (blocking || !observa(visto)) {
        if (blocking || level == 0 || ahora > bot.ultimoenvio + 1000) {
            bot.ultimoenvio = ahora;
            queue_key(' ');
        }
        return;
    }
    if (level == 1) {
        bot.puesto = false;
    } else if (bot.arriba && !bot.puesto && level == lastlevel) {
        // The bot cannot climb that high itself: the counters start near the
        // top of their widths, so the hours that follow show them held or
        // wrapping as the widths give.
        bot.puesto = true;
        bonus = 255;
        score = 4294960000u;
        lines = 65530;
    }
    bot.ultimoenvio = ahora;
    queue_key(siguientetecla(bot.plan, visto, valoracaida));
}

// Field k of a flat JSON line, as a number; -1 when absent.
long long campo(const std::string& l, const char* k)
{
    const std::string clave = std::string("\"") + k + "\":";
    const size_t i = l.find(clave);
    return i == std::string::npos ? -1 : std::strtoll(l.c_str() + i + clave.size(), nullptr, 10);
}

std::string texto(const std::string& l, const char* k)
{
    const std::string clave = std::string("\"") + k + "\":\"";
    const size_t i = l.find(clave);
    if (i == std::string::npos) {
        return "";
    }
    const size_t a = i + clave.size();
    return l.substr(a, l.find('"', a) - a);
}

uint32_t puntos(long long n)
{
    return n == 1 ? 100 : n == 2 ? 250 : n == 4 ? 5000 : n == 5 ? 25000 : 500;
}

struct Cifras {
    long long piezas = 0;
    long long partidas = 0;
    long long enelultimo = 0;      // pieces landed on the closing level
    long long limpiezas[7] = {};   // by rows of the first clearing, 6 for 6 or more
    long long vueltasscore = 0;
    long long vueltaslines = 0;
    long long bonusmax = 0;
    long long bonus255 = -1;       // game time the bonus first reached 255
    long long piezasa255 = 0;      // pieces landed with the bonus held at 255
    long long huecomax = 0;        // the longest game time between two landings in a game
    long long fallos = 0;
    std::string ultima;            // the last piece event
};

// Reads the trace as it is, line by line, checking each piece against the one before.
// arriba: the first piece of each closing level carries the counters the
// bot set; it is taken as the new start instead of being checked.
void compruebatraza(const fs::path& fichero, bool arriba, Cifras& c)
{
    bool saltar = false;
    std::ifstream f(fichero);
    std::string l;
    long long score = 0;
    long long lines = 0;
    long long bonus = 1;
    long long anterior = -1;
    auto falla = [&](const char* que) {
        if (c.fallos++ < 10) {
            std::fprintf(stderr, "maraton: %s\n  %s\n", que, l.c_str());
        }
    };
    while (std::getline(f, l)) {
        const std::string ev = texto(l, "ev");
        const long long t = campo(l, "t");
        if (ev == "level") {
            saltar = arriba && campo(l, "level") == 2;
            score = campo(l, "score");
            bonus = campo(l, "bonus");
            if (campo(l, "level") == 1) {
                lines = 0;
                c.partidas++;
            }
            anterior = t;
            continue;
        }
        if (ev == "levelend") {
            score = campo(l, "score");
            continue;
        }
        if (ev != "piece") {
            continue;
        }
        c.piezas++;
        c.ultima = l;
        const long long n = campo(l, "rows");
        if (saltar) {
            saltar = false;
            score = campo(l, "score");
            lines = campo(l, "lines");
            bonus = campo(l, "bonus");
            anterior = t;
            continue;
        }
        if (n < 0 || n > 20) {
            falla("rows outside 0 to 20");
        }
        c.limpiezas[n > 6 ? 6 : n]++;
        const uint32_t esperado = static_cast<uint32_t>(score + (n > 0 ? puntos(n) * bonus : 0));
        const long long s = campo(l, "score");
        if (s != esperado) {
            falla("the score is not the award times the bonus, modulo 2^32");
        }
        c.vueltasscore += s < score;
        const uint16_t lineas = static_cast<uint16_t>(lines + n);
        const long long ln = campo(l, "lines");
        if (ln != lineas) {
            falla("lines did not grow by the rows cleared, modulo 2^16");
        }
        c.vueltaslines += ln < lines;
        long long b = bonus;
        if ((n == 4 || n == 5) && b < 255) {
            b++;
        }
        if (campo(l, "bonus") != b) {
            falla("the bonus did not follow the clear, or left 1 to 255");
        }
        const long long speed = campo(l, "speed");
        if (speed < 0 || speed > 600) {
            falla("speed outside 0 to 600");
        }
        const std::string pozo = texto(l, "well");
        long long altura = 0;
        bool celdas = pozo.size() == 200;
        for (size_t i = 0; i < pozo.size(); i++) {
            celdas = celdas && (pozo[i] == '.' || (pozo[i] >= '0' && pozo[i] <= '9'));
            if (altura == 0 && pozo[i] != '.') {
                altura = 20 - static_cast<long long>(i) / 10;
            }
        }
        if (!celdas) {
            falla("a well cell that is neither empty nor 0 to 9");
        }
        if (campo(l, "height") != altura) {
            falla("height does not agree with the well");
        }
        if (campo(l, "level") == 2) {
            c.enelultimo++;
            if (campo(l, "linestogo") != 0) {
                falla("lines to go on the closing level");
            }
        }
        if (t - anterior > c.huecomax) {
            c.huecomax = t - anterior;
        }
        anterior = t;
        score = s;
        lines = ln;
        bonus = b;
        c.bonusmax = b > c.bonusmax ? b : c.bonusmax;
        if (b == 255) {
            c.piezasa255++;
            if (c.bonus255 < 0) {
                c.bonus255 = t;
            }
        }
    }
}

// One run of the given game time; prints its figures. True when all held.
bool corrida(const fs::path& datos, long long ms, const std::string& semilla, bool arriba)
{
    const fs::path dir = fs::temp_directory_path() / ("maraton." + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::error_code ec;
    fs::copy_file(datos / "evgraph.dat", dir / "evgraph.dat", fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "maraton: no evgraph.dat in %s\n", datos.c_str());
        return false;
    }
    {
        std::ofstream f(dir / "levels.dat");
        f << NIVELES;
    }
    const fs::path antes = fs::current_path();
    fs::current_path(dir);

    std::vector<std::string> args = {"maraton", "--headless", "--seed", semilla, "--until", std::to_string(ms),
                                     "--trace", "traza.jsonl"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    bot = Bot{};
    bot.arriba = arriba;
    set_pilot(pilota);
    const auto inicio = std::chrono::steady_clock::now();
    const int estado = run_program(static_cast<int>(args.size()), argv.data(), program_main);
    const double pared = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    set_pilot(nullptr);
    const long long final = game_time();

    Cifras c;
    compruebatraza(dir / "traza.jsonl", arriba, c);
    const auto tamano = fs::file_size(dir / "traza.jsonl", ec);
    fs::current_path(antes);
    fs::remove_all(dir, ec);

    std::printf("%s\n", arriba ? "counters set near their tops on reaching the closing level"
                               : "counters as the bot earns them");
    std::printf("  exit status          %d\n", estado);
    std::printf("  game time reached    %lld ms of %lld\n", final, ms);
    std::printf("  wall time            %.1f s (%.0f x real time)\n", pared, pared > 0 ? final / 1000.0 / pared : 0.0);
    std::printf("  trace                %.1f MB\n", static_cast<double>(tamano) / 1e6);
    std::printf("  games                %lld\n", c.partidas);
    std::printf("  pieces landed        %lld (%lld on the closing level)\n", c.piezas, c.enelultimo);
    std::printf("  clears by rows       1:%lld 2:%lld 3:%lld 4:%lld 5:%lld 6+:%lld\n", c.limpiezas[1], c.limpiezas[2],
                c.limpiezas[3], c.limpiezas[4], c.limpiezas[5], c.limpiezas[6]);
    std::printf("  bonus                highest %lld", c.bonusmax);
    if (c.bonus255 >= 0) {
        std::printf(", 255 from %lld ms on, %lld pieces landed there", c.bonus255, c.piezasa255);
    }
    std::printf("\n  score wrapped        %lld times at 2^32\n", c.vueltasscore);
    std::printf("  lines wrapped        %lld times at 2^16\n", c.vueltaslines);
    std::printf("  longest between two landings  %lld ms\n", c.huecomax);
    std::printf("  last piece           score %lld, lines %lld, bonus %lld, speed %lld, height %lld\n",
                campo(c.ultima, "score"), campo(c.ultima, "lines"), campo(c.ultima, "bonus"), campo(c.ultima, "speed"),
                campo(c.ultima, "height"));
    std::printf("  faults found         %lld\n", c.fallos);
    std::fflush(stdout);

    // The run ends only by its time limit: a crash or a stall never gets here
    // with the clock at the limit.
    return estado == 0 && final == ms && c.fallos == 0 && c.enelultimo > 0;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path datos = argc > 1 ? fs::absolute(argv[1]) : fs::absolute("data");
    const double horas = argc > 2 ? std::atof(argv[2]) : 10.0;
    const std::string semilla = argc > 3 ? argv[3] : "4242";
    const long long ms = static_cast<long long>(horas * 3600000.0);
    std::printf("maraton: seed %s, %.2f hours of game time a run\n", semilla.c_str(), horas);
    const bool uno = corrida(datos, ms, semilla, false);
    const bool dos = corrida(datos, ms, semilla, true);
    return uno && dos ? 0 : 1;
}
