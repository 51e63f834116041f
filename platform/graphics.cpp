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
int active = 0;
int visual = 0;
int colour = MAX_COLOUR;
int fill_colour = MAX_COLOUR;
int text_font = 0;
int text_size = 1;
int result = GROK;
bool display_open = false;
uint32_t shown_changes = 0;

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

bool on_screen(int x, int y)
{
    return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT;
}

// The window repaints only when the picture it shows may have moved.
void note_shown_page_change()
{
    shown_changes++;
}

void note_change()
{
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
    std::memset(pages, 0, sizeof pages);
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

void reset_graphics()
{
    close_display();
    std::memset(pages, 0, sizeof pages);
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
    draw_line(x1, y1, x2, y2, colour);
    note_change();
}

void rectangle(int left, int top, int right, int bottom)
{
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

}

void putimage(int x, int y, const uint8_t* image, int mode, int length)
{
    if (image == nullptr || length < 4) {
        return;
    }
    int width = (image[0] | (image[1] << 8)) + 1;
    int height = (image[2] | (image[3] << 8)) + 1;
    int row_bytes = (width + 7) / 8;
    // A header read from a file may claim more rows than its buffer holds:
    // only the rows that lie within the buffer are drawn.
    int rows = std::min(height, (length - 4) / (4 * row_bytes));
    int first_column = std::max(0, -x);
    int end_column = std::min(width, SCREEN_WIDTH - x);
    int first_row = std::max(0, -y);
    int end_row = std::min(rows, SCREEN_HEIGHT - y);
    uint8_t* p = active_pixels();
    uint8_t colours[8];
    for (int row_pixels = first_row; row_pixels < end_row; ++row_pixels) {
        const uint8_t* p3 = image + 4 + row_pixels * 4 * row_bytes;
        const uint8_t* p2 = p3 + row_bytes;
        const uint8_t* p1 = p2 + row_bytes;
        const uint8_t* p0 = p1 + row_bytes;
        uint8_t* target = p + (y + row_pixels) * SCREEN_WIDTH + x;
        for (int byte = first_column >> 3; byte * 8 < end_column; ++byte) {
            uint64_t eight = (BITS_TO_BYTES[p3[byte]] << 3) | (BITS_TO_BYTES[p2[byte]] << 2) |
                (BITS_TO_BYTES[p1[byte]] << 1) | BITS_TO_BYTES[p0[byte]];
            int from = std::max(first_column, byte * 8);
            int to = std::min(end_column, byte * 8 + 8);
            std::memcpy(colours, &eight, sizeof colours);
            if (mode == 0) {
                std::memcpy(target + from, colours + (from - byte * 8), static_cast<size_t>(to - from));
                continue;
            }
            for (int col = from; col < to; ++col) {
                uint8_t c = colours[col - byte * 8];
                switch (mode) {
                case 1:
                    target[col] = static_cast<uint8_t>(target[col] ^ c);
                    break;
                case 2:
                    target[col] = static_cast<uint8_t>(target[col] | c);
                    break;
                case 3:
                    target[col] = static_cast<uint8_t>(target[col] & c);
                    break;
                default:
                    target[col] = static_cast<uint8_t>(~c & MAX_COLOUR);
                    break;
                }
            }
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
    if (text == nullptr) {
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
