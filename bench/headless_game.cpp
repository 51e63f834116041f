// Benchmark: a headless game played by a random key script at full speed.
//
// Usage: bench_juego [DATOS [MS]]
//   DATOS  directory holding evgraph.dat (default: data of the current directory)
//   MS     game time to simulate in ms (default 600000, ten minutes)
//
// Two runs of MS game time each: random play keys, and hands off (pieces
// fall by the counter alone). Prints the game time simulated, the wall time
// it took and their ratio. For instructions per simulated second, run it
// under callgrind:
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null bench_juego DATOS 60000
// and divide the "Collected" total by twice the simulated seconds (2 x MS / 1000).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/program.h"
#include "platform/harness/run.h"

namespace fs = std::filesystem;

namespace {

// Two stages, then the closing level: the elevator and defects on, and a
// preset of rows with one gap each, so random play clears rows, finishes
// levels and reaches every part of the piece loop.
std::string nivelesbench()
{
    std::string s = "velocidad 30\naceleracion 10\nlineas 2\nelevador 6\ndefectos 8\naltura 6\n";
    for (int n = 1; n <= 6; ++n) {
        s += "nivel " + std::to_string(n) + "\n";
        if (n % 3 == 1) {
            s += "nombre BENCH\n";
        }
        s += "pantalla\n";
        for (int f = 0; f < 6; ++f) {
            std::string fila = "1234567123";
            fila[static_cast<size_t>((n + 3 * f) % 10)] = '.';
            s += fila + "\n";
        }
    }
    return s;
}

// Play keys at random moments; space starts a game from the menu and every
// key answers the stage card and the game over screen. No quit, no sound
// toggle, no key definition.
void guionazar(std::ofstream& f, long ms)
{
    const std::vector<std::string> teclas = {"5", "9", "6", "4", "2", "8", "6", "4",
                                             "2", "space", "enter"};
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> salto(20, 250);
    std::uniform_int_distribution<size_t> cual(0, teclas.size() - 1);
    for (long t = 1; t < ms; t += salto(gen)) {
        f << t << ' ' << teclas[cual(gen)] << '\n';
    }
}

// Hands off: the pieces fall by the counter alone; a space every five
// seconds gets past the menu, the stage card and the game over screen, and
// is dropped during play.
void guionquieto(std::ofstream& f, long ms)
{
    for (long t = 1; t < ms; t += 5000) {
        f << t << " space\n";
    }
}

struct resultado {
    int estado;
    double pared;
    long piezas;
    long niveles;
};

resultado corre(void (*guion)(std::ofstream&, long), long ms)
{
    {
        std::ofstream f("guion.txt");
        f << "seed 4242\n";
        guion(f, ms);
    }
    const std::string hasta = std::to_string(ms);
    std::vector<std::string> args = {"bench_juego", "--headless", "--keys", "guion.txt",
                                     "--until", hasta, "--trace", "traza.jsonl"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }

    resultado r{};
    const auto inicio = std::chrono::steady_clock::now();
    r.estado = run_program(static_cast<int>(args.size()), argv.data(), program_main);
    const auto fin = std::chrono::steady_clock::now();
    r.pared = std::chrono::duration<double, std::milli>(fin - inicio).count();

    std::ifstream t("traza.jsonl");
    std::string linea;
    while (std::getline(t, linea)) {
        r.piezas += linea.find("\"ev\":\"piece\"") != std::string::npos;
        r.niveles += linea.find("\"ev\":\"levelend\"") != std::string::npos;
    }
    return r;
}

void informa(const char* nombre, long ms, const resultado& r)
{
    std::printf("%s\n", nombre);
    std::printf("  exit status        %d\n", r.estado);
    std::printf("  game time          %ld ms\n", ms);
    std::printf("  wall time          %.1f ms\n", r.pared);
    std::printf("  pieces landed      %ld\n", r.piezas);
    std::printf("  levels finished    %ld\n", r.niveles);
    std::printf("  game / wall time   %.0f x real time\n", r.pared > 0 ? ms / r.pared : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path datos = argc > 1 ? fs::absolute(argv[1]) : fs::absolute("data");
    const long ms = argc > 2 ? std::stol(argv[2]) : 600000;

    const fs::path dir = fs::temp_directory_path() / ("bench_juego." + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::error_code ec;
    fs::copy_file(datos / "evgraph.dat", dir / "evgraph.dat", fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "bench_juego: no evgraph.dat in %s\n", datos.c_str());
        return 1;
    }
    {
        std::ofstream f(dir / "levels.dat");
        f << nivelesbench();
    }
    fs::current_path(dir);

    const resultado random_value = corre(guionazar, ms);
    const resultado quieto = corre(guionquieto, ms);

    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir, ec);

    informa("random keys", ms, random_value);
    informa("hands off", ms, quieto);
    return random_value.estado != 0 ? random_value.estado : quieto.estado;
}
