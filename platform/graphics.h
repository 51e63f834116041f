// The drawing layer: two 640x350 pages of 16 colours, and the original library's operations with its results.
#pragma once
#include <cstdint>

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 350;
constexpr int SCREEN_PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT;

constexpr int TRIPLEX_FONT = 1;
constexpr int SMALL_FONT = 2;
constexpr int GOTHIC_FONT = 4;
constexpr int HORIZ_DIR = 0;
constexpr int SOLID_FILL = 1;
constexpr int VGA = 9;
constexpr int EGA = 3;

// Opens the display (the window, or nothing headless): page 0 cleared,
// active and shown, every setting at its default. graphresult() then
// reports 0 on success.
void initgraph(int* driver, int* mode, const char* path);
int graphresult();
void closegraph();

void setactivepage(int page);
void setvisualpage(int page);
void cleardevice();
void setcolor(int colour);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void setfillstyle(int pattern, int colour);
void floodfill(int x, int y, int border);
void putpixel(int x, int y, int colour);
// length: the row_bytes the image's buffer holds; rows beyond it are not drawn.
void putimage(int x, int y, const uint8_t* image, int mode, int length);
void settextstyle(int font, int direction, int size);
void outtextxy(int x, int y, const char* text);

// Not in the original library: what the platform and tests look at.
int getpixel(int x, int y);
int getcolor();
int visual_page();
// Row-major 640x350 colour numbers of a page; page 1 stays black.
const uint8_t* page_pixels(int n);
// Shows the visual page at once in the window (the passes of the grid
// wipe); takes no game time.
void show_page_now();
