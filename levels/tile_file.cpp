// The tile file: 21 background and 11 brick images read as text into fixed buffers.
#include "levels/tile_file.h"

#include <cstring>

#include "levels/readers.h"
#include "platform/console.h"
#include "platform/textfile.h"

uint8_t bitnada[BACKGROUND_COUNT][TILE_BYTES];
uint8_t bitbrick[BRICK_COUNT][TILE_BYTES];

void clear_tiles()
{
    std::memset(bitnada, 0, sizeof bitnada);
    std::memset(bitbrick, 0, sizeof bitbrick);
}

namespace {

// Fills one record; false once the data is exhausted, so a short file leaves
// the rest of this record and every later one at zero.
bool read_record(uint8_t* record)
{
    int filled = 0;
    while (filled < TILE_BYTES) {
        int n = read_block(record + filled, TILE_BYTES - filled);
        if (n <= 0) {
            return false;
        }
        filled += n;
    }
    return true;
}

} // namespace

void read_open_tile_file()
{
    for (int i = 0; i < BACKGROUND_COUNT; i++) {
        if (!read_record(bitnada[i])) {
            return;
        }
    }
    for (int i = 0; i < BRICK_COUNT; i++) {
        if (!read_record(bitbrick[i])) {
            return;
        }
    }
}

bool read_tile_file()
{
    // The buffers are zeroed whether or not the file is there.
    clear_tiles();
    if (!open_text_file("evgraph.dat")) {
        console_print("\nError: Fichero EVGRAPH.DAT no encontrado.\n");
        return false;
    }
    read_open_tile_file();
    close_text_file();
    return true;
}
