// The drawing layer: two pages of colour numbers and the library's operations on them.
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/fonts.h"
#include "platform/graphics_control.h"
#include "platform/lines.h"

namespace {

constexpr int MAX_COLOUR = 15;
constexpr int GROK = 0;
constexpr int GRNOTDETECTED = -2;
constexpr int GRINVALIDMODE = -10;

uint8_t pages[2][SCREEN_PIXELS];
// Whether anything was drawn since the pages were last cleared. Cleared
// pages that were never drawn on are left alone: the memory of a page not
// yet drawn on costs nothing until written, and the first picture waits for
// every page of it written.
bool pages_drawn = false;
int active = 0;
int visual = 0;
int colour = MAX_COLOUR;
int fill_colour = MAX_COLOUR;
int text_font = 0;
int text_size = 1;
int result = GROK;
bool display_open = false;
uint32_t shown_changes = 0;
// Off for a replay whose picture nobody sees: the game never reads a pixel
// back, so what it does, and every output but the picture, stays the same.
bool drawing = true;

// Pixels the running fill has already taken (those stamped with its
// number, so no fill has to clear the whole map first), and its pending spans.
uint16_t fill_mark[SCREEN_PIXELS];
uint16_t fill_stamp = 0;
struct FillSeed {
    int16_t x;
    int16_t y;
};
std::vector<FillSeed> fill_seeds;

uint8_t* active_pixels()
{
    return pages[active];
}

void clear_pages()
{
    if (pages_drawn) {
        std::memset(pages, 0, sizeof pages);
        pages_drawn = false;
    }
}

bool on_screen(int x, int y)
{
    return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT;
}

// The window repaints only when the picture it shows may have moved.
void note_shown_page_change()
{
    shown_changes++;
}

// Every drawing operation ends here, once, whatever it drew.
void note_change()
{
    pages_drawn = true;
    if (active == visual) {
        note_shown_page_change();
    }
}

void plot(int x, int y, int c)
{
    if (on_screen(x, y)) {
        active_pixels()[y * SCREEN_WIDTH + x] = static_cast<uint8_t>(c);
    }
}

void draw_line(int x1, int y1, int x2, int y2, int c)
{
    draw_line_on(active_pixels(), x1, y1, x2, y2, c);
}

void draw_stroke(int x1, int y1, int x2, int y2)
{
    draw_line(x1, y1, x2, y2, colour);
}

} // namespace

void initgraph(int* driver, int* mode, const char*)
{
    bool valid = driver != nullptr && mode != nullptr && (*driver == VGA || *driver == EGA) && *mode == 1;
    if (!valid) {
        result = GRINVALIDMODE;
        if (driver != nullptr) {
            *driver = result;
        }
        return;
    }
    if (!display_open) {
        display_open = device->open();
    }
    if (!display_open) {
        result = GRNOTDETECTED;
        *driver = result;
        return;
    }
    clear_pages();
    active = 0;
    visual = 0;
    colour = MAX_COLOUR;
    fill_colour = MAX_COLOUR;
    text_font = 0;
    text_size = 1;
    result = GROK;
    note_shown_page_change();
}

// Like the library, reading the result clears it.
int graphresult()
{
    int r = result;
    result = GROK;
    return r;
}

void closegraph()
{
    close_display();
}

void draw_pixels(bool on)
{
    drawing = on;
}

void reset_graphics()
{
    close_display();
    clear_pages();
    active = 0;
    visual = 0;
    result = GROK;
}

void close_display()
{
    if (display_open) {
        display_open = false;
        device->close();
    }
}

void setactivepage(int p)
{
    if (p == 0 || p == 1) {
        active = p;
    }
}

void setvisualpage(int p)
{
    if ((p == 0 || p == 1) && p != visual) {
        visual = p;
        note_shown_page_change();
    }
}

void cleardevice()
{
    if (!drawing) {
        return;
    }
    std::memset(active_pixels(), 0, SCREEN_PIXELS);
    note_change();
}

void setcolor(int c)
{
    colour = c & MAX_COLOUR;
}

int getcolor()
{
    return colour;
}

void line(int x1, int y1, int x2, int y2)
{
    if (!drawing) {
        return;
    }
    draw_line(x1, y1, x2, y2, colour);
    note_change();
}

void rectangle(int left, int top, int right, int bottom)
{
    if (!drawing) {
        return;
    }
    draw_line(left, top, right, top, colour);
    draw_line(right, top, right, bottom, colour);
    draw_line(right, bottom, left, bottom, colour);
    draw_line(left, bottom, left, top, colour);
    note_change();
}

void setfillstyle(int, int c)
{
    fill_colour = c & MAX_COLOUR;
}

// Scanline fill over 4-connected pixels; only the border colour stops it,
// so pixels already of the fill colour are crossed like any other.
void floodfill(int x, int y, int border)
{
    if (!drawing) {
        return;
    }
    uint8_t* p = active_pixels();
    if (!on_screen(x, y) || p[y * SCREEN_WIDTH + x] == border) {
        return;
    }
    if (++fill_stamp == 0) {
        std::memset(fill_mark, 0, sizeof fill_mark);
        fill_stamp = 1;
    }
    fill_seeds.clear();
    fill_seeds.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
    const uint16_t mark = fill_stamp;
    while (!fill_seeds.empty()) {
        FillSeed s = fill_seeds.back();
        fill_seeds.pop_back();
        uint8_t* row_pixels = p + s.y * SCREEN_WIDTH;
        uint16_t* row_marks = fill_mark + s.y * SCREEN_WIDTH;
        if (row_marks[s.x] == mark || row_pixels[s.x] == border) {
            continue;
        }
        int left = s.x;
        while (left > 0 && row_marks[left - 1] != mark && row_pixels[left - 1] != border) {
            --left;
        }
        int right = s.x;
        while (right < SCREEN_WIDTH - 1 && row_marks[right + 1] != mark && row_pixels[right + 1] != border) {
            ++right;
        }
        std::memset(row_pixels + left, fill_colour, static_cast<size_t>(right - left + 1));
        for (int i = left; i <= right; ++i) {
            row_marks[i] = mark;
        }
        // Queue the start of every free run just above and below the span.
        for (int neighbour = s.y - 1; neighbour <= s.y + 1; neighbour += 2) {
            if (neighbour < 0 || neighbour >= SCREEN_HEIGHT) {
                continue;
            }
            const uint8_t* other_row = p + neighbour * SCREEN_WIDTH;
            const uint16_t* other_marks = fill_mark + neighbour * SCREEN_WIDTH;
            bool in_run = false;
            for (int i = left; i <= right; ++i) {
                bool free = other_marks[i] != mark && other_row[i] != border;
                if (free && !in_run) {
                    fill_seeds.push_back({static_cast<int16_t>(i), static_cast<int16_t>(neighbour)});
                }
                in_run = free;
            }
        }
    }
    note_change();
}

void putpixel(int x, int y, int c)
{
    if (!drawing) {
        return;
    }
    plot(x, y, c & MAX_COLOUR);
    note_change();
}

int getpixel(int x, int y)
{
    return on_screen(x, y) ? active_pixels()[y * SCREEN_WIDTH + x] : 0;
}

// Planar image: width - 1 and height - 1 (16 bits, low byte first), then
// per row the planes 3, 2, 1, 0 of (width + 7) / 8 row_bytes each, leftmost
// pixel in the top bit. Modes: 0 copy, 1 xor, 2 or, 3 and, 4 copy inverted.
namespace {

// Each bit of a plane byte spread to one byte, leftmost pixel in the lowest
// byte, so eight pixels of a row are put together with a few shifts and ors
// and copied in memory order on a little-endian machine.
constexpr std::array<uint64_t, 256> spread_bits()
{
    std::array<uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) {
            if (b & (0x80 >> i)) {
                v |= uint64_t{1} << (8 * i);
            }
        }
        table[b] = v;
    }
    return table;
}

constexpr std::array<uint64_t, 256> BITS_TO_BYTES = spread_bits();
static_assert(std::endian::native == std::endian::little);

// Eight pixels of the page under the image's eight colour bytes, by its
// mode. The modes work bit by bit, so a word of pixels goes at once.
template <int Mode> uint64_t combine(uint64_t under, uint64_t eight)
{
    if constexpr (Mode == 0) {
        return eight;
    } else if constexpr (Mode == 1) {
        return under ^ eight;
    } else if constexpr (Mode == 2) {
        return under | eight;
    } else if constexpr (Mode == 3) {
        return under & eight;
    } else {
        return ~eight & 0x0F0F0F0F0F0F0F0FULL;
    }
}

// The bytes of a word that stand for the pixels from..to-1 of its eight.
uint64_t pixel_mask(int from, int to)
{
    const uint64_t below_to = to >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * to)) - 1;
    return below_to & ~((uint64_t{1} << (8 * from)) - 1);
}

// Where an image lands: its rows and plane bytes that reach the screen,
// and, per plane byte, which of its eight pixels do.
struct Placement {
    int x;
    int y;
    int row_bytes;
    int first_row;
    int end_row;
    int first_byte;
    int end_byte;
    uint64_t masks[SCREEN_WIDTH / 8 + 1];
};

// One word of eight pixels at the page's very ends, through a copy holding
// only the page's part of it.
template <int Mode> void put_word_at_page_end(uint8_t* page, int word_at, uint64_t eight, uint64_t mask)
{
    const int lo = std::max(0, -word_at);
    const int hi = std::min(8, SCREEN_PIXELS - word_at);
    uint8_t word[8] = {};
    std::memcpy(word + lo, page + word_at + lo, static_cast<size_t>(hi - lo));
    uint64_t under;
    std::memcpy(&under, word, sizeof under);
    under = (under & ~mask) | (combine<Mode>(under, eight) & mask);
    std::memcpy(word, &under, sizeof under);
    std::memcpy(page + word_at + lo, word + lo, static_cast<size_t>(hi - lo));
}

template <int Mode> void put_rows(uint8_t* page, const uint8_t* image, const Placement& at)
{
    for (int row = at.first_row; row < at.end_row; ++row) {
        const uint8_t* p3 = image + 4 + row * 4 * at.row_bytes;
        const uint8_t* p2 = p3 + at.row_bytes;
        const uint8_t* p1 = p2 + at.row_bytes;
        const uint8_t* p0 = p1 + at.row_bytes;
        const int line_start = (at.y + row) * SCREEN_WIDTH + at.x;
        const bool within_page = line_start + at.first_byte * 8 >= 0 && line_start + at.end_byte * 8 <= SCREEN_PIXELS;
        for (int byte = at.first_byte; byte < at.end_byte; ++byte) {
            const uint64_t eight = (BITS_TO_BYTES[p3[byte]] << 3) | (BITS_TO_BYTES[p2[byte]] << 2) |
                (BITS_TO_BYTES[p1[byte]] << 1) | BITS_TO_BYTES[p0[byte]];
            const uint64_t mask = at.masks[byte - at.first_byte];
            const int word_at = line_start + byte * 8;
            if (!within_page) {
                put_word_at_page_end<Mode>(page, word_at, eight, mask);
                continue;
            }
            uint64_t under;
            std::memcpy(&under, page + word_at, sizeof under);
            under = (under & ~mask) | (combine<Mode>(under, eight) & mask);
            std::memcpy(page + word_at, &under, sizeof under);
        }
    }
}

}

void putimage(int x, int y, const uint8_t* image, int mode, int length)
{
    if (!drawing || image == nullptr || length < 4) {
        return;
    }
    int width = (image[0] | (image[1] << 8)) + 1;
    int height = (image[2] | (image[3] << 8)) + 1;
    Placement at;
    at.x = x;
    at.y = y;
    at.row_bytes = (width + 7) / 8;
    // A header read from a file may claim more rows than its buffer holds:
    // only the rows that lie within the buffer are drawn.
    int rows = std::min(height, (length - 4) / (4 * at.row_bytes));
    int first_column = std::max(0, -x);
    int end_column = std::min(width, SCREEN_WIDTH - x);
    at.first_row = std::max(0, -y);
    at.end_row = std::min(rows, SCREEN_HEIGHT - y);
    if (first_column < end_column) {
        at.first_byte = first_column >> 3;
        at.end_byte = (end_column + 7) >> 3;
        for (int byte = at.first_byte; byte < at.end_byte; ++byte) {
            at.masks[byte - at.first_byte] =
                pixel_mask(std::max(first_column, byte * 8) - byte * 8, std::min(end_column, byte * 8 + 8) - byte * 8);
        }
        uint8_t* page = active_pixels();
        switch (mode) {
        case 0:
            put_rows<0>(page, image, at);
            break;
        case 1:
            put_rows<1>(page, image, at);
            break;
        case 2:
            put_rows<2>(page, image, at);
            break;
        case 3:
            put_rows<3>(page, image, at);
            break;
        default:
            put_rows<4>(page, image, at);
            break;
        }
    }
    note_change();
}

void settextstyle(int font, int, int size)
{
    text_font = font;
    text_size = size;
}

void outtextxy(int x, int y, const char* text)
{
    if (!drawing || text == nullptr) {
        return;
    }
    draw_text_strokes(text_font, text_size, x, y, text, draw_stroke);
    note_change();
}

int visual_page()
{
    return visual;
}

const uint8_t* page_pixels(int n)
{
    return pages[n == 1 ? 1 : 0];
}

const uint8_t* shown_page()
{
    return page_pixels(visual);
}

uint32_t shown_page_changes()
{
    return shown_changes;
}

void show_page_now()
{
    if (display_open) {
        device->show_now();
    }
}
