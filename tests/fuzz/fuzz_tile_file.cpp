// Fuzzing the tile file reader: any bytes fill the 32 images as text reading gives them, zeros past the data.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "levels/readers.h"
#include "levels/tile_file.h"
#include "platform/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::memset(bitnada, 0xA5, sizeof bitnada);
    std::memset(bitbrick, 0xA5, sizeof bitbrick);
    clear_tiles();
    open_text_bytes(data, size);
    read_open_tile_file();
    close_text_file();

    // What the images must hold: the bytes left once carriage returns are
    // dropped and the data is cut at 0x1A, then zeros.
    constexpr size_t TOTAL = (BACKGROUND_COUNT + BRICK_COUNT) * TILE_BYTES;
    static uint8_t expected[TOTAL];
    std::memset(expected, 0, sizeof expected);
    size_t n = 0;
    for (size_t i = 0; i < size && data[i] != 0x1A && n < TOTAL; i++) {
        if (data[i] != 0x0D) {
            expected[n++] = data[i];
        }
    }
    if (std::memcmp(expected, bitnada, sizeof bitnada) != 0 ||
        std::memcmp(expected + sizeof bitnada, bitbrick, sizeof bitbrick) != 0) {
        __builtin_trap();
    }
    return 0;
}
