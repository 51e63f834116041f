// Benchmark: reading a long key script, and replaying it headless through the key queue.
//
// Usage: bench_guion [LINES]
//   LINES  key lines in the generated script (default 1000000)
//
// Prints the time to parse, the time to read every byte back through the
// game's blocking read, and the peak resident memory of the process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>

#include "platform/harness/key_script.h"
#include "platform/keyboard.h"
#include "platform/harness/run.h"

namespace {

long lineas = 1000000;
long leidos = 0;
std::string ruta;

long memoriapico()
{
    struct rusage uso;
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;   // KiB on Linux
}

double segundosdesde(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

int leetodo()
{
    for (;;) {
        read_key();
        leidos++;
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc > 1) {
        lineas = std::atol(argv[1]);
    }
    std::string plantilla = (std::filesystem::temp_directory_path() / "bench_guion_XXXXXX").string();
    int fd = mkstemp(plantilla.data());
    if (fd < 0) {
        perror("mkstemp");
        return 1;
    }
    ruta = plantilla;
    FILE* f = fdopen(fd, "wb");
    fprintf(f, "seed 1\n");
    const char* teclas[] = {"4", "6 6", "left", "space", "0x00 0x48", "enter"};
    for (long i = 0; i < lineas; i++) {
        fprintf(f, "+%ld %s\n", i % 7 + 1, teclas[i % 6]);
    }
    fclose(f);
    long antes = memoriapico();

    auto t0 = std::chrono::steady_clock::now();
    KeyScript g;
    std::string error;
    f = fopen(ruta.c_str(), "rb");
    bool bien = read_key_script(f, g, error);
    fclose(f);
    double parseo = segundosdesde(t0);
    if (!bien) {
        fprintf(stderr, "bench_guion: %s\n", error.c_str());
        return 1;
    }
    size_t bytes = g.bytes.size();
    g = KeyScript{};

    t0 = std::chrono::steady_clock::now();
    std::string a0 = "bench_guion", a1 = "--headless", a2 = "--keys";
    char* args[] = {a0.data(), a1.data(), a2.data(), ruta.data(), nullptr};
    run_program(4, args, leetodo);
    double lectura = segundosdesde(t0);
    std::remove(ruta.c_str());

    printf("%ld lines, %zu bytes: parsed in %.3f s, read back (%ld bytes) in %.3f s\n", lineas, bytes, parseo,
           leidos, lectura);
    printf("peak memory: %ld KiB (%ld KiB before reading the script)\n", memoriapico(), antes);
    return leidos == static_cast<long>(bytes) ? 0 : 1;
}
