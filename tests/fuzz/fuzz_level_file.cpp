// Fuzzing the level file reader: any bytes give messages or defaults, never a fault, and a sound table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/state.h"
#include "levels/readers.h"
#include "levels/level_table.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The messages would only slow the run down.
    std::FILE* nulo = std::freopen("/dev/null", "w", stdout);
    (void)nulo;
    return 0;
}

static void compruebatabla()
{
    if (lastlevel < 2 || lastlevel > 151) {
        __builtin_trap();
    }
    for (const scrrec& r : scr) {
        if (r.altura > 20 || r.fondo > 20 || r.aceleracion > 100 || r.velocidad < 0 || r.velocidad > 600 ||
            r.lineas < 1 || r.lineas > 60000 || (r.juego != 1 && r.juego != 255) ||
            (r.elevador != 1 && r.elevador != 255) || (r.defectos != 1 && r.defectos != 255) ||
            r.freqelevador > 200 || r.freqdefectos > 200 || (r.elevador == 1) != (r.freqelevador != 0) ||
            (r.defectos == 1) != (r.freqdefectos != 0)) {
            __builtin_trap();
        }
        for (const auto& fila : r.pantalla) {
            for (uint8_t c : fila) {
                if (c > 9 && c != 99) {
                    __builtin_trap();
                }
            }
        }
    }
    for (const auto& nombre : scrname) {
        if (std::memchr(nombre, '\0', sizeof nombre) == nullptr) {
            __builtin_trap();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    empty_preset_screens();
    int32_t errores = load_from_memory(nullptr, 0, datos, largo);
    if (errores < 0) {
        __builtin_trap();
    }
    compruebatabla();
    return 0;
}
