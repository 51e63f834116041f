// Benchmark: a headless game played by a random key script at full speed.
//
// Usage: bench_juego [DATOS [MS]]
//   DATOS  directory holding evgraph.dat (default: data of the current directory)
//   MS     game time to simulate in ms (default 600000, ten minutes)
//
// Prints the game time simulated, the wall time it took and their ratio.
// For instructions per simulated second, run it under callgrind:
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null bench_juego DATOS 60000
// and divide the "Collected" total by the simulated seconds (MS / 1000).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/zaldor.h"
#include "platform/run.h"

namespace fs = std::filesystem;

namespace {

// Three stages of plain levels, then the closing level: elevator and
// defects on, so every part of the piece loop gets its share.
const char* const nivelesbench =
    "velocidad 30\n"
    "aceleracion 10\n"
    "lineas 4\n"
    "elevador 6\n"
    "defectos 8\n"
    "nivel 1\nnombre BENCH\n"
    "nivel 2\n"
    "nivel 3\n"
    "nivel 4\nnombre BENCH DOS\n"
    "nivel 5\n"
    "nivel 6\n"
    "fin\n";

// Play keys at random moments; space starts a game from the menu and every
// key answers the stage card and the game over screen. No quit, no sound
// toggle, no key definition.
void escribeguion(const fs::path& ruta, long ms)
{
    const std::vector<std::string> teclas = {"5", "9", "6", "4", "2", "8", "6", "4",
                                             "2", "space", "enter"};
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> salto(20, 250);
    std::uniform_int_distribution<size_t> cual(0, teclas.size() - 1);
    std::ofstream f(ruta);
    f << "seed 4242\n";
    for (long t = 0; t < ms; t += salto(gen)) {
        f << t << ' ' << teclas[cual(gen)] << '\n';
    }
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
        f << nivelesbench;
    }
    escribeguion(dir / "guion.txt", ms);
    fs::current_path(dir);

    const std::string hasta = std::to_string(ms);
    std::vector<std::string> args = {"bench_juego", "--headless", "--keys", "guion.txt",
                                     "--until", hasta, "--trace", "traza.jsonl"};
    std::vector<char*> argv2;
    for (auto& a : args) {
        argv2.push_back(a.data());
    }
    argv2.push_back(nullptr);

    const auto inicio = std::chrono::steady_clock::now();
    const int estado = ejecuta(static_cast<int>(args.size()), argv2.data(), zaldorprincipal);
    const auto fin = std::chrono::steady_clock::now();

    long piezas = 0;
    long niveles = 0;
    {
        std::ifstream t("traza.jsonl");
        std::string linea;
        while (std::getline(t, linea)) {
            piezas += linea.find("\"ev\":\"piece\"") != std::string::npos;
            niveles += linea.find("\"ev\":\"levelend\"") != std::string::npos;
        }
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir, ec);

    const double pared = std::chrono::duration<double, std::milli>(fin - inicio).count();
    std::printf("exit status        %d\n", estado);
    std::printf("game time          %ld ms\n", ms);
    std::printf("wall time          %.1f ms\n", pared);
    std::printf("pieces landed      %ld\n", piezas);
    std::printf("levels finished    %ld\n", niveles);
    std::printf("game / wall time   %.0f x real time\n", pared > 0 ? ms / pared : 0.0);
    return estado;
}
