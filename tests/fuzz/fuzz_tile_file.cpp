// Fuzzing the tile file reader: any bytes fill the 32 images as text reading gives them, zeros past the data.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "levels/readers.h"
#include "platform/textfile.h"
#include "levels/tile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    std::memset(bitnada, 0xA5, sizeof bitnada);
    std::memset(bitbrick, 0xA5, sizeof bitbrick);
    clear_tiles();
    open_text_bytes(datos, largo);
    read_open_tile_file();
    close_text_file();

    // What the images must hold: the bytes left once carriage returns are
    // dropped and the data is cut at 0x1A, then zeros.
    constexpr size_t TOTAL = (BACKGROUND_COUNT + BRICK_COUNT) * TILE_BYTES;
    static uint8_t esperado[TOTAL];
    std::memset(esperado, 0, sizeof esperado);
    size_t n = 0;
    for (size_t i = 0; i < largo && datos[i] != 0x1A && n < TOTAL; i++) {
        if (datos[i] != 0x0D) {
            esperado[n++] = datos[i];
        }
    }
    if (std::memcmp(esperado, bitnada, sizeof bitnada) != 0 ||
        std::memcmp(esperado + sizeof bitnada, bitbrick, sizeof bitbrick) != 0) {
        __builtin_trap();
    }
    return 0;
}
