// The tile file: 21 background and 11 brick images read as text into fixed buffers.
#include "levels/tile_file.h"

#include <algorithm>
#include <cstdio>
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

// Fills one record; returns how many bytes of it the data gave, fewer once
// it is exhausted, which leaves the rest of this record and every later one
// at zero.
int read_record(uint8_t* record)
{
    int filled = 0;
    while (filled < TILE_BYTES) {
        int n = read_block(record + filled, TILE_BYTES - filled);
        if (n <= 0) {
            break;
        }
        filled += n;
    }
    return filled;
}

} // namespace

int read_open_tile_file()
{
    int total = 0;
    for (int i = 0; i < BACKGROUND_COUNT + BRICK_COUNT; i++) {
        const int filled = read_record(i < BACKGROUND_COUNT ? bitnada[i] : bitbrick[i - BACKGROUND_COUNT]);
        total += filled;
        if (filled < TILE_BYTES) {
            break;
        }
    }
    return total;
}

namespace {

// The line told of a short tile file, built a piece at a time.
char warning[160];

void add_to_warning(const char* piece)
{
    const size_t used = std::strlen(warning);
    std::snprintf(warning + used, sizeof warning - used, "%s", piece);
}

// The images numbered first to last (backgrounds 0 to 20, then bricks 0 to
// 10), as the tile source names them, one kind at a time: "backgrounds 3 to
// 20 and bricks 0 to 10".
void add_images(int first, int last)
{
    bool joined = false;
    auto add = [&](const char* one, const char* many, int from, int to) {
        if (from > to) {
            return;
        }
        char piece[40];
        if (from == to) {
            std::snprintf(piece, sizeof piece, "%s%s %d", joined ? " and " : "", one, from);
        } else {
            std::snprintf(piece, sizeof piece, "%s%s %d to %d", joined ? " and " : "", many, from, to);
        }
        add_to_warning(piece);
        joined = true;
    };
    add("background", "backgrounds", first, std::min(last, BACKGROUND_COUNT - 1));
    add("brick", "bricks", std::max(first, BACKGROUND_COUNT) - BACKGROUND_COUNT, last - BACKGROUND_COUNT);
}

// The original reads a short tile file as far as it goes and says nothing;
// so does this loader, but the player is told, on standard error, which
// images stay blank.
void warn_of_short_tile_file(int bytes)
{
    constexpr int IMAGES = BACKGROUND_COUNT + BRICK_COUNT;
    const int cut = bytes / TILE_BYTES;
    const int blank_from = bytes % TILE_BYTES == 0 ? cut : cut + 1;
    std::snprintf(warning, sizeof warning, "evgraph.dat holds %d of its %d bytes: ", bytes, IMAGES * TILE_BYTES);
    if (blank_from > cut) {
        add_images(cut, cut);
        add_to_warning(blank_from < IMAGES ? " is cut short, " : " is cut short");
    }
    if (blank_from < IMAGES) {
        add_images(blank_from, IMAGES - 1);
        add_to_warning(blank_from < IMAGES - 1 ? " stay blank" : " stays blank");
    }
    console_warning("%s", warning);
}

} // namespace

bool read_tile_file()
{
    // The buffers are zeroed whether or not the file is there.
    clear_tiles();
    if (!open_text_file("evgraph.dat")) {
        console_print("\nError: Fichero EVGRAPH.DAT no encontrado.\n");
        return false;
    }
    const int bytes = read_open_tile_file();
    close_text_file();
    if (bytes < (BACKGROUND_COUNT + BRICK_COUNT) * TILE_BYTES) {
        warn_of_short_tile_file(bytes);
    }
    return true;
}
