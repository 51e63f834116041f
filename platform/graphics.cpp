// The drawing layer: two pages of colour numbers and the library's operations on them.
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <bit>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/fonts.h"
#include "platform/shown_page.h"

namespace {

constexpr int PIXELES = SCREEN_WIDTH * SCREEN_HEIGHT;
constexpr int COLORMAXIMO = 15;
constexpr int GROK = 0;
constexpr int GRNOTDETECTED = -2;
constexpr int GRINVALIDMODE = -10;

uint8_t paginas[2][PIXELES];
int activa = 0;
int visual = 0;
int color = COLORMAXIMO;
int colorrelleno = COLORMAXIMO;
int fuentetexto = 0;
int tamtexto = 1;
int resultado = GROK;

// Pixels the running fill has already taken (those stamped with its
// number, so no fill has to clear the whole map first), and its pending spans.
uint16_t visitado[PIXELES];
uint16_t sello = 0;
struct Semilla {
    int16_t x;
    int16_t y;
};
std::vector<Semilla> semillas;

uint8_t* lienzo() { return paginas[activa]; }

bool dentro(int x, int y) { return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT; }

// The window repaints only when the picture it shows may have moved.
void cambio()
{
    if (activa == visual) {
        pantallacambiada();
    }
}

void punto(int x, int y, int c)
{
    if (dentro(x, y)) {
        lienzo()[y * SCREEN_WIDTH + x] = static_cast<uint8_t>(c);
    }
}

void horizontal(int x1, int x2, int y, int c)
{
    if (y < 0 || y >= SCREEN_HEIGHT) {
        return;
    }
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (x1 < 0) {
        x1 = 0;
    }
    if (x2 >= SCREEN_WIDTH) {
        x2 = SCREEN_WIDTH - 1;
    }
    if (x1 <= x2) {
        std::memset(lienzo() + y * SCREEN_WIDTH + x1, c, static_cast<size_t>(x2 - x1 + 1));
    }
}

void vertical(int x, int y1, int y2, int c)
{
    if (x < 0 || x >= SCREEN_WIDTH) {
        return;
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    if (y1 < 0) {
        y1 = 0;
    }
    if (y2 >= SCREEN_HEIGHT) {
        y2 = SCREEN_HEIGHT - 1;
    }
    uint8_t* p = lienzo() + y1 * SCREEN_WIDTH + x;
    for (int y = y1; y <= y2; ++y, p += SCREEN_WIDTH) {
        *p = static_cast<uint8_t>(c);
    }
}

// Bresenham over the whole line, each pixel clipped on its own, so a line
// partly off the screen keeps exactly the pixels it would have on it.
void recta(int x1, int y1, int x2, int y2, int c)
{
    if (y1 == y2) {
        horizontal(x1, x2, y1, c);
        return;
    }
    if (x1 == x2) {
        vertical(x1, y1, y2, c);
        return;
    }
    int dx = std::abs(x2 - x1);
    int dy = -std::abs(y2 - y1);
    int pasox = x1 < x2 ? 1 : -1;
    int pasoy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        punto(x1, y1, c);
        if (x1 == x2 && y1 == y2) {
            break;
        }
        int doble = 2 * error;
        if (doble >= dy) {
            error += dy;
            x1 += pasox;
        }
        if (doble <= dx) {
            error += dx;
            y1 += pasoy;
        }
    }
}

void trazo(int x1, int y1, int x2, int y2) { recta(x1, y1, x2, y2, color); }

} // namespace

void initgraph(int* driver, int* mode, const char*)
{
    bool valido = driver != nullptr && mode != nullptr
                  && (*driver == VGA || *driver == EGA) && *mode == 1;
    if (!valido) {
        resultado = GRINVALIDMODE;
        if (driver != nullptr) {
            *driver = resultado;
        }
        return;
    }
    if (!abrepantalla()) {
        resultado = GRNOTDETECTED;
        *driver = resultado;
        return;
    }
    std::memset(paginas, 0, sizeof paginas);
    activa = 0;
    visual = 0;
    color = COLORMAXIMO;
    colorrelleno = COLORMAXIMO;
    fuentetexto = 0;
    tamtexto = 1;
    resultado = GROK;
    pantallacambiada();
}

// Like the library, reading the result clears it.
int graphresult()
{
    int r = resultado;
    resultado = GROK;
    return r;
}

void closegraph() { cierrapantalla(); }

void setactivepage(int p)
{
    if (p == 0 || p == 1) {
        activa = p;
    }
}

void setvisualpage(int p)
{
    if ((p == 0 || p == 1) && p != visual) {
        visual = p;
        pantallacambiada();
    }
}

void cleardevice()
{
    std::memset(lienzo(), 0, PIXELES);
    cambio();
}

void setcolor(int c) { color = c & COLORMAXIMO; }

int getcolor() { return color; }

void line(int x1, int y1, int x2, int y2)
{
    recta(x1, y1, x2, y2, color);
    cambio();
}

void rectangle(int izq, int arriba, int dcha, int abajo)
{
    recta(izq, arriba, dcha, arriba, color);
    recta(dcha, arriba, dcha, abajo, color);
    recta(dcha, abajo, izq, abajo, color);
    recta(izq, abajo, izq, arriba, color);
    cambio();
}

void setfillstyle(int, int c) { colorrelleno = c & COLORMAXIMO; }

// Scanline fill over 4-connected pixels; only the border colour stops it,
// so pixels already of the fill colour are crossed like any other.
void floodfill(int x, int y, int borde)
{
    uint8_t* p = lienzo();
    if (!dentro(x, y) || p[y * SCREEN_WIDTH + x] == borde) {
        return;
    }
    if (++sello == 0) {
        std::memset(visitado, 0, sizeof visitado);
        sello = 1;
    }
    semillas.clear();
    semillas.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
    const uint16_t marca = sello;
    while (!semillas.empty()) {
        Semilla s = semillas.back();
        semillas.pop_back();
        uint8_t* fila = p + s.y * SCREEN_WIDTH;
        uint16_t* hecho = visitado + s.y * SCREEN_WIDTH;
        if (hecho[s.x] == marca || fila[s.x] == borde) {
            continue;
        }
        int izq = s.x;
        while (izq > 0 && hecho[izq - 1] != marca && fila[izq - 1] != borde) {
            --izq;
        }
        int dcha = s.x;
        while (dcha < SCREEN_WIDTH - 1 && hecho[dcha + 1] != marca && fila[dcha + 1] != borde) {
            ++dcha;
        }
        std::memset(fila + izq, colorrelleno, static_cast<size_t>(dcha - izq + 1));
        for (int i = izq; i <= dcha; ++i) {
            hecho[i] = marca;
        }
        // Queue the start of every free run just above and below the span.
        for (int vecina = s.y - 1; vecina <= s.y + 1; vecina += 2) {
            if (vecina < 0 || vecina >= SCREEN_HEIGHT) {
                continue;
            }
            const uint8_t* otra = p + vecina * SCREEN_WIDTH;
            const uint16_t* otrohecho = visitado + vecina * SCREEN_WIDTH;
            bool enrun = false;
            for (int i = izq; i <= dcha; ++i) {
                bool libre = otrohecho[i] != marca && otra[i] != borde;
                if (libre && !enrun) {
                    semillas.push_back({static_cast<int16_t>(i), static_cast<int16_t>(vecina)});
                }
                enrun = libre;
            }
        }
    }
    cambio();
}

void putpixel(int x, int y, int c)
{
    punto(x, y, c & COLORMAXIMO);
    cambio();
}

int getpixel(int x, int y) { return dentro(x, y) ? lienzo()[y * SCREEN_WIDTH + x] : 0; }

// Planar image: width - 1 and height - 1 (16 bits, low byte first), then
// per row the planes 3, 2, 1, 0 of (width + 7) / 8 bytes each, leftmost
// pixel in the top bit. Modes: 0 copy, 1 xor, 2 or, 3 and, 4 copy inverted.
namespace {

// Each bit of a plane byte spread to one byte, leftmost pixel in the lowest
// byte, so eight pixels of a row are put together with a few shifts and ors
// and copied in memory order on a little-endian machine.
constexpr std::array<uint64_t, 256> extiendebits()
{
    std::array<uint64_t, 256> tabla{};
    for (int b = 0; b < 256; ++b) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) {
            if (b & (0x80 >> i)) {
                v |= uint64_t{1} << (8 * i);
            }
        }
        tabla[b] = v;
    }
    return tabla;
}

constexpr std::array<uint64_t, 256> BITSABYTES = extiendebits();
static_assert(std::endian::native == std::endian::little);

}

void putimage(int x, int y, const uint8_t* imagen, int modo, int largo)
{
    if (imagen == nullptr || largo < 4) {
        return;
    }
    int ancho = (imagen[0] | (imagen[1] << 8)) + 1;
    int alto = (imagen[2] | (imagen[3] << 8)) + 1;
    int bytes = (ancho + 7) / 8;
    // A header read from a file may claim more rows than its buffer holds:
    // only the rows that lie within the buffer are drawn.
    int filas = std::min(alto, (largo - 4) / (4 * bytes));
    int col0 = std::max(0, -x);
    int col1 = std::min(ancho, SCREEN_WIDTH - x);
    int fila0 = std::max(0, -y);
    int fila1 = std::min(filas, SCREEN_HEIGHT - y);
    uint8_t* p = lienzo();
    uint8_t colores[8];
    for (int fila = fila0; fila < fila1; ++fila) {
        const uint8_t* p3 = imagen + 4 + fila * 4 * bytes;
        const uint8_t* p2 = p3 + bytes;
        const uint8_t* p1 = p2 + bytes;
        const uint8_t* p0 = p1 + bytes;
        uint8_t* destino = p + (y + fila) * SCREEN_WIDTH + x;
        for (int byte = col0 >> 3; byte * 8 < col1; ++byte) {
            uint64_t ocho = (BITSABYTES[p3[byte]] << 3) | (BITSABYTES[p2[byte]] << 2)
                            | (BITSABYTES[p1[byte]] << 1) | BITSABYTES[p0[byte]];
            int desde = std::max(col0, byte * 8);
            int hasta = std::min(col1, byte * 8 + 8);
            std::memcpy(colores, &ocho, sizeof colores);
            if (modo == 0) {
                std::memcpy(destino + desde, colores + (desde - byte * 8), static_cast<size_t>(hasta - desde));
                continue;
            }
            for (int col = desde; col < hasta; ++col) {
                uint8_t c = colores[col - byte * 8];
                switch (modo) {
                case 1: destino[col] = static_cast<uint8_t>(destino[col] ^ c); break;
                case 2: destino[col] = static_cast<uint8_t>(destino[col] | c); break;
                case 3: destino[col] = static_cast<uint8_t>(destino[col] & c); break;
                default: destino[col] = static_cast<uint8_t>(~c & COLORMAXIMO); break;
                }
            }
        }
    }
    cambio();
}

void settextstyle(int fuente, int, int tam)
{
    fuentetexto = fuente;
    tamtexto = tam;
}

void outtextxy(int x, int y, const char* texto)
{
    if (texto == nullptr) {
        return;
    }
    draw_text_strokes(fuentetexto, tamtexto, x, y, texto, trazo);
    cambio();
}

int visual_page() { return visual; }

const uint8_t* pagina(int n) { return paginas[n == 1 ? 1 : 0]; }

void show_page_now() { presentapase(); }
