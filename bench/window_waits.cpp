// Benchmark of the window backend's waits: drift of ten rows at speed 0 and CPU use while waiting.
// Run it on a display (Xvfb will do): bench_ventana [rows]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/harness/run.h"
#include "platform/device.h"
#include "platform/held_clock.h"

namespace {

double cpums()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

double relojms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}

int main(int argc, char** argv)
{
    int filas = argc > 1 ? std::atoi(argv[1]) : 10;
    if (filas < 1) {
        filas = 10;
    }
    if (!SCREEN_DEVICE.open()) {
        std::fprintf(stderr, "bench_ventana: no display\n");
        return 2;
    }
    // A piece at speed 0 falls a row every 601 passes of a 1 ms wait; the game
    // looks at the keys after each.
    constexpr int PASES = 601;
    try {
        // The window's first frames are slow to present; rows are then counted
        // from the end of a wait, as the game's are.
        int64_t t = (held_clock_ns() / 1000000) + 300;
        SCREEN_DEVICE.sleep_until(t);
        uint8_t teclas[32];
        double cpu0 = cpums();
        double inicio = relojms();
        double anterior = inicio;
        double peor = 0;
        for (int f = 0; f < filas; f++) {
            for (int p = 0; p < PASES; p++) {
                t++;
                SCREEN_DEVICE.sleep_until(t);
                SCREEN_DEVICE.take_keys(teclas, 32);
            }
            double ahora = relojms();
            double desvio = ahora - anterior - PASES;
            if (desvio < 0) {
                desvio = -desvio;
            }
            if (desvio > peor) {
                peor = desvio;
            }
            anterior = ahora;
        }
        double total = relojms() - inicio;
        double cpu = cpums() - cpu0;
        double nominal = static_cast<double>(filas) * PASES;
        std::printf("waits of 1 ms:   %d (%d rows of %d)\n", filas * PASES, filas, PASES);
        std::printf("wall time:       %.3f ms against %.0f ms nominal\n", total, nominal);
        std::printf("drift:           %+.4f%%\n", (total - nominal) * 100.0 / nominal);
        std::printf("worst row:       %.3f ms off its %d ms\n", peor, PASES);
        std::printf("CPU time:        %.1f ms, %.3f%% of a core\n", cpu, cpu * 100.0 / total);
    } catch (const RunEnd&) {
        std::fprintf(stderr, "bench_ventana: the window was closed\n");
    }
    SCREEN_DEVICE.close();
    return 0;
}
