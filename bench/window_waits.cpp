// Benchmark of the window device's waits: how far rows at speed 0 drift from their time, and the CPU the waits use.
//
// Usage: bench_window_waits [ROWS]   (default 10; needs a display, Xvfb will do)
//
// Method: a piece at speed 0 falls a row every 601 passes of a 1 ms wait,
// reading the keys after each. The benchmark opens the window device and, after
// a first wait of 300 ms for the window to settle, makes ROWS x 601 such waits
// (sleep_until one game ms later, then take_keys), as the game's loop does.
// steady_clock times each row; getrusage gives the process's user and system
// CPU time. Printed: the waits made, the wall time against the nominal one,
// the drift in percent, the worst row's distance from 601 ms, and the CPU time
// as a share of one core.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

#include "platform/device.h"
#include "platform/held_clock.h"
#include "platform/run_end.h"

namespace {

double cpu_ms()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

double wall_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char** argv)
{
    int rows = argc > 1 ? std::atoi(argv[1]) : 10;
    if (rows < 1) {
        rows = 10;
    }
    if (!SCREEN_DEVICE.open()) {
        std::fprintf(stderr, "bench_window_waits: no display\n");
        return 2;
    }
    // A piece at speed 0 falls a row every 601 passes of a 1 ms wait; the game
    // looks at the keys after each.
    constexpr int WAITS_PER_ROW = 601;
    try {
        // The window's first frames are slow to present; rows are then counted
        // from the end of a wait, as the game's are.
        int64_t t = (held_clock_ns() / 1000000) + 300;
        SCREEN_DEVICE.sleep_until(t);
        uint8_t keys[32];
        double cpu_start = cpu_ms();
        double start = wall_ms();
        double row_start = start;
        double worst_drift = 0;
        for (int row = 0; row < rows; row++) {
            for (int i = 0; i < WAITS_PER_ROW; i++) {
                t++;
                SCREEN_DEVICE.sleep_until(t);
                SCREEN_DEVICE.take_keys(keys, 32);
            }
            double now = wall_ms();
            double drift = now - row_start - WAITS_PER_ROW;
            if (drift < 0) {
                drift = -drift;
            }
            if (drift > worst_drift) {
                worst_drift = drift;
            }
            row_start = now;
        }
        double total_ms = wall_ms() - start;
        double cpu_used = cpu_ms() - cpu_start;
        double nominal = static_cast<double>(rows) * WAITS_PER_ROW;
        std::printf("waits of 1 ms:   %d (%d rows of %d)\n", rows * WAITS_PER_ROW, rows, WAITS_PER_ROW);
        std::printf("wall time:       %.3f ms against %.0f ms nominal\n", total_ms, nominal);
        std::printf("drift:           %+.4f%%\n", (total_ms - nominal) * 100.0 / nominal);
        std::printf("worst row:       %.3f ms off its %d ms\n", worst_drift, WAITS_PER_ROW);
        std::printf("CPU time:        %.1f ms, %.3f%% of a core\n", cpu_used, cpu_used * 100.0 / total_ms);
    } catch (const RunEnd&) {
        std::fprintf(stderr, "bench_window_waits: the window was closed\n");
    }
    SCREEN_DEVICE.close();
    return 0;
}
