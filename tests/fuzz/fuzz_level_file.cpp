// Fuzzing the level file reader: any bytes give messages or defaults, never a fault, and a sound table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/state.h"
#include "levels/level_table.h"
#include "levels/readers.h"

// libFuzzer calls this once before the first input, so the redirect holds for every input of the
// run and the loader's messages never reach the terminal.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The messages would only slow the run down.
    std::FILE* discarded = std::freopen("/dev/null", "w", stdout);
    (void)discarded;
    return 0;
}

namespace {

void check_level_table()
{
    // Whatever the bytes, the level count must end within 2..151; a trap makes the fuzzer record
    // the input as a crash.
    if (lastlevel < 2 || lastlevel > 151) {
        __builtin_trap();
    }
    for (const scrrec& r : scr) {
        // Each screen's fields must stay in range, the two flags may only be 1 or 255, and each
        // frequency is nonzero exactly when its flag is 1.
        if (r.altura > 20 || r.fondo > 20 || r.aceleracion > 100 || r.velocidad < 0 || r.velocidad > 600 ||
            r.lineas < 1 || r.lineas > 60000 || (r.juego != 1 && r.juego != 255) ||
            (r.elevador != 1 && r.elevador != 255) || (r.defectos != 1 && r.defectos != 255) || r.freqelevador > 200 ||
            r.freqdefectos > 200 || (r.elevador == 1) != (r.freqelevador != 0) ||
            (r.defectos == 1) != (r.freqdefectos != 0)) {
            __builtin_trap();
        }
        for (const auto& row : r.pantalla) {
            for (uint8_t c : row) {
                // A cell holds 0..9 or 99; any other value traps.
                if (c > 9 && c != 99) {
                    __builtin_trap();
                }
            }
        }
    }
    for (const auto& name : scrname) {
        // Each name must hold a zero byte inside its array, so it can be read as a C string.
        if (std::memchr(name, '\0', sizeof name) == nullptr) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    empty_preset_screens();
    const int32_t errors = load_from_memory(nullptr, 0, data, size);
    // Any count from zero up passes, since bad input is meant to give messages; the table is then
    // checked whatever the count.
    if (errors < 0) {
        __builtin_trap();
    }
    check_level_table();
    return 0;
}
