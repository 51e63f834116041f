// PLACEHOLDER: to be replaced by its owner.
#include "platform/graphics.h"
void initgraph(int*, int*, const char*) {}
int graphresult() { return 0; }
void closegraph() {}
void setactivepage(int) {}
void setvisualpage(int) {}
void cleardevice() {}
void setcolor(int) {}
void line(int, int, int, int) {}
void rectangle(int, int, int, int) {}
void setfillstyle(int, int) {}
void floodfill(int, int, int) {}
void putpixel(int, int, int) {}
void putimage(int, int, const uint8_t*, int) {}
void settextstyle(int, int, int) {}
void outtextxy(int, int, const char*) {}
int getpixel(int, int) { return 0; }
int getcolor() { return 0; }
int paginavisual() { return 0; }
void refresca() {}
const uint8_t* pagina(int) { return nullptr; }
