// The tile tool: writes the tile file from its readable source, reads it back, draws a contact sheet.
//
//   losetas compila SRC DAT     source text -> tile file (32 records of 102 bytes)
//   losetas descompila DAT SRC  tile file -> source text
//   losetas hoja DAT PNG        all 32 tiles, enlarged, and each background
//                               under a few bricks, in one picture
//
// The source holds, for each of the 32 tiles in file order (backgrounds
// "nada 0" to "nada 20", then bricks "brick 0" to "brick 10"), a name line
// "[nada N] name", one comment line, then 12 rows of 12 colour digits 0-F.
// Blank lines and lines starting with '#' may stand between tiles.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "levels/readers.h"
#include "platform/textfile.h"
#include "levels/tile_file.h"
#include "platform/harness/png.h"

namespace {

constexpr int LADO = 12;
constexpr int NLOSETAS = BACKGROUND_COUNT + BRICK_COUNT;

struct loseta {
    std::string nombre;
    std::string comentario;
    uint8_t color[LADO][LADO];
};

std::string etiqueta(int i)
{
    return i < BACKGROUND_COUNT ? "nada " + std::to_string(i) : "brick " + std::to_string(i - BACKGROUND_COUNT);
}

bool leefichero(const char* ruta, std::vector<uint8_t>& datos)
{
    FILE* f = std::fopen(ruta, "rb");
    if (!f) {
        std::fprintf(stderr, "losetas: cannot open %s\n", ruta);
        return false;
    }
    uint8_t trozo[4096];
    size_t n;
    while ((n = std::fread(trozo, 1, sizeof trozo, f)) > 0) {
        datos.insert(datos.end(), trozo, trozo + n);
    }
    std::fclose(f);
    return true;
}

std::string recorta(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) {
        return "";
    }
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

int valorhex(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool leefuente(const char* ruta, std::vector<loseta>& losas)
{
    std::vector<uint8_t> bytes;
    if (!leefichero(ruta, bytes)) {
        return false;
    }
    std::vector<std::string> lineas;
    std::string actual;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            lineas.push_back(actual);
            actual.clear();
        } else {
            actual += static_cast<char>(b);
        }
    }
    if (!actual.empty()) {
        lineas.push_back(actual);
    }
    size_t i = 0;
    auto falla = [&](const std::string& que) {
        std::fprintf(stderr, "%s:%zu: %s\n", ruta, i + 1, que.c_str());
        return false;
    };
    losas.assign(NLOSETAS, loseta{});
    for (int t = 0; t < NLOSETAS; t++) {
        while (i < lineas.size()) {
            std::string l = recorta(lineas[i]);
            if (!l.empty() && l[0] != '#') {
                break;
            }
            i++;
        }
        if (i >= lineas.size()) {
            return falla("the source ends before tile [" + etiqueta(t) + "]");
        }
        std::string cabeza = "[" + etiqueta(t) + "]";
        std::string l = recorta(lineas[i]);
        if (l.compare(0, cabeza.size(), cabeza) != 0) {
            return falla("expected the name line of tile " + cabeza);
        }
        losas[t].nombre = recorta(l.substr(cabeza.size()));
        i++;
        if (i >= lineas.size()) {
            return falla("tile " + cabeza + " has no comment line");
        }
        losas[t].comentario = recorta(lineas[i]);
        i++;
        for (int y = 0; y < LADO; y++, i++) {
            if (i >= lineas.size()) {
                return falla("tile " + cabeza + " has fewer than 12 rows");
            }
            std::string fila = recorta(lineas[i]);
            if (fila.size() != LADO) {
                return falla("tile " + cabeza + ", row " + std::to_string(y) +
                             ": 12 colour digits 0-F expected");
            }
            for (int x = 0; x < LADO; x++) {
                int v = valorhex(fila[static_cast<size_t>(x)]);
                if (v < 0) {
                    return falla("tile " + cabeza + ", row " + std::to_string(y) +
                                 ": '" + fila[static_cast<size_t>(x)] + "' is not a colour digit");
                }
                losas[t].color[y][x] = static_cast<uint8_t>(v);
            }
        }
    }
    while (i < lineas.size()) {
        std::string l = recorta(lineas[i]);
        if (!l.empty() && l[0] != '#') {
            return falla("text after the last tile");
        }
        i++;
    }
    return true;
}

// The planar image of the graphics library: width - 1 and height - 1, then
// per row the planes 3, 2, 1, 0 of two bytes each, leftmost pixel in the top
// bit; the low four bits of each second byte lie outside the tile.
void codifica(const loseta& t, uint8_t* registro)
{
    std::memset(registro, 0, TILE_BYTES);
    registro[0] = LADO - 1;
    registro[2] = LADO - 1;
    for (int y = 0; y < LADO; y++) {
        for (int p = 0; p < 4; p++) {
            uint8_t* plano = registro + 4 + y * 8 + (3 - p) * 2;
            for (int x = 0; x < LADO; x++) {
                if (t.color[y][x] >> p & 1) {
                    plano[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
        }
    }
}

void descodifica(const uint8_t* registro, loseta& t)
{
    for (int y = 0; y < LADO; y++) {
        for (int x = 0; x < LADO; x++) {
            int c = 0;
            for (int p = 0; p < 4; p++) {
                const uint8_t* plano = registro + 4 + y * 8 + (3 - p) * 2;
                if (plano[x / 8] & (0x80 >> (x % 8))) {
                    c |= 1 << p;
                }
            }
            t.color[y][x] = static_cast<uint8_t>(c);
        }
    }
}

// The game reads the tile file as text: a byte 0x0D would vanish and 0x1A
// would end the data. Names every plane byte that would be one.
bool compruebabytes(const std::vector<loseta>& losas, const uint8_t* registros)
{
    bool bien = true;
    for (int t = 0; t < NLOSETAS; t++) {
        const uint8_t* r = registros + t * TILE_BYTES;
        for (int k = 0; k < TILE_BYTES; k++) {
            if (r[k] != 0x0D && r[k] != 0x1A) {
                continue;
            }
            bien = false;
            if (k < 4 || k >= 100) {
                std::fprintf(stderr, "losetas: tile [%s]: header byte %d is 0x%02X\n",
                             etiqueta(t).c_str(), k, r[k]);
                continue;
            }
            int y = (k - 4) / 8;
            int plano = 3 - (k - 4) % 8 / 2;
            int x0 = (k - 4) % 2 * 8;
            int x1 = x0 == 0 ? 7 : LADO - 1;
            std::fprintf(stderr,
                         "losetas: tile [%s] %s: pixels (%d,%d) to (%d,%d) make byte 0x%02X in plane %d;"
                         " change a colour there, e.g. pixel (%d,%d) (colour %X)\n",
                         etiqueta(t).c_str(), losas[static_cast<size_t>(t)].nombre.c_str(),
                         x0, y, x1, y, r[k], plano, x0 + 4, y, losas[static_cast<size_t>(t)].color[y][x0 + 4]);
        }
    }
    return bien;
}

int compila(const char* fuente, const char* destino)
{
    std::vector<loseta> losas;
    if (!leefuente(fuente, losas)) {
        return 1;
    }
    std::vector<uint8_t> registros(NLOSETAS * TILE_BYTES);
    for (int t = 0; t < NLOSETAS; t++) {
        codifica(losas[static_cast<size_t>(t)], registros.data() + t * TILE_BYTES);
    }
    if (!compruebabytes(losas, registros.data())) {
        std::fprintf(stderr, "losetas: %s not written\n", destino);
        return 1;
    }
    FILE* f = std::fopen(destino, "wb");
    if (!f) {
        std::fprintf(stderr, "losetas: cannot write %s\n", destino);
        return 1;
    }
    bool bien = std::fwrite(registros.data(), 1, registros.size(), f) == registros.size();
    bien = std::fclose(f) == 0 && bien;
    if (!bien) {
        std::fprintf(stderr, "losetas: cannot write %s\n", destino);
        return 1;
    }
    return 0;
}

// The tiles exactly as the game gets them, through its own reader.
bool leedat(const char* ruta, std::vector<loseta>& losas)
{
    std::vector<uint8_t> bytes;
    if (!leefichero(ruta, bytes)) {
        return false;
    }
    clear_tiles();
    open_text_bytes(bytes.data(), bytes.size());
    read_open_tile_file();
    close_text_file();
    losas.assign(NLOSETAS, loseta{});
    for (int t = 0; t < NLOSETAS; t++) {
        const uint8_t* r = t < BACKGROUND_COUNT ? bitnada[t] : bitbrick[t - BACKGROUND_COUNT];
        if (r[0] != LADO - 1 || r[1] != 0 || r[2] != LADO - 1 || r[3] != 0) {
            std::fprintf(stderr, "losetas: warning: tile [%s] is not a 12 by 12 image\n",
                         etiqueta(t).c_str());
        }
        losas[static_cast<size_t>(t)].nombre = etiqueta(t);
        losas[static_cast<size_t>(t)].comentario = "read back from a tile file";
        descodifica(r, losas[static_cast<size_t>(t)]);
    }
    return true;
}

int descompila(const char* dat, const char* destino)
{
    std::vector<loseta> losas;
    if (!leedat(dat, losas)) {
        return 1;
    }
    FILE* f = std::fopen(destino, "wb");
    if (!f) {
        std::fprintf(stderr, "losetas: cannot write %s\n", destino);
        return 1;
    }
    std::fprintf(f, "# Tiles: 21 backgrounds, then 11 bricks. Per tile: its name line,\n"
                    "# one comment line, 12 rows of 12 colour digits 0-F.\n");
    for (int t = 0; t < NLOSETAS; t++) {
        const loseta& l = losas[static_cast<size_t>(t)];
        std::fprintf(f, "\n[%s] %s\n%s\n", etiqueta(t).c_str(), l.nombre.c_str(), l.comentario.c_str());
        for (int y = 0; y < LADO; y++) {
            for (int x = 0; x < LADO; x++) {
                std::fputc("0123456789ABCDEF"[l.color[y][x]], f);
            }
            std::fputc('\n', f);
        }
    }
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "losetas: cannot write %s\n", destino);
        return 1;
    }
    return 0;
}

constexpr int AUMENTO = 5;       // tiles of the top part, enlarged
constexpr int MUESTRA = 2;       // the backgrounds under bricks
constexpr int HUECO = 6;
constexpr int FONDOHOJA = 7;

void pintaloseta(std::vector<uint8_t>& hoja, int ancho, const loseta& l, int x0, int y0, int escala)
{
    for (int y = 0; y < LADO * escala; y++) {
        for (int x = 0; x < LADO * escala; x++) {
            hoja[static_cast<size_t>((y0 + y) * ancho + x0 + x)] = l.color[y / escala][x / escala];
        }
    }
}

int hoja(const char* dat, const char* png)
{
    std::vector<loseta> losas;
    if (!leedat(dat, losas)) {
        return 1;
    }
    const int grande = LADO * AUMENTO;
    // Each background as a patch of well: two rows of bricks 0 to 10 at the
    // bottom, so one sees whether they stand out on it.
    const int celdasx = 6;
    const int celdasy = 5;
    const int parchex = celdasx * LADO * MUESTRA;
    const int parchey = celdasy * LADO * MUESTRA;
    const int porfila = 7;
    const int ancho = HUECO + porfila * (parchex + HUECO);
    const int altoarriba = HUECO + 3 * (grande + HUECO);
    const int alto = altoarriba + HUECO + 3 * (parchey + HUECO);
    std::vector<uint8_t> pixeles(static_cast<size_t>(ancho * alto), FONDOHOJA);
    for (int t = 0; t < NLOSETAS; t++) {
        int fila = t < 11 ? 0 : t < BACKGROUND_COUNT ? 1 : 2;
        int col = t < 11 ? t : t < BACKGROUND_COUNT ? t - 11 : t - BACKGROUND_COUNT;
        pintaloseta(pixeles, ancho, losas[static_cast<size_t>(t)], HUECO + col * (grande + HUECO),
                    HUECO + fila * (grande + HUECO), AUMENTO);
    }
    for (int f = 0; f < BACKGROUND_COUNT; f++) {
        int x0 = HUECO + f % porfila * (parchex + HUECO);
        int y0 = altoarriba + HUECO + f / porfila * (parchey + HUECO);
        for (int cy = 0; cy < celdasy; cy++) {
            for (int cx = 0; cx < celdasx; cx++) {
                int celda = (cy - (celdasy - 2)) * celdasx + cx;
                int t = celda >= 0 && celda < BRICK_COUNT ? BACKGROUND_COUNT + celda : f;
                pintaloseta(pixeles, ancho, losas[static_cast<size_t>(t)], x0 + cx * LADO * MUESTRA,
                            y0 + cy * LADO * MUESTRA, MUESTRA);
            }
        }
    }
    if (!write_png(png, pixeles.data(), ancho, alto)) {
        std::fprintf(stderr, "losetas: cannot write %s\n", png);
        return 1;
    }
    return 0;
}

void uso()
{
    std::fprintf(stderr,
                 "usage: losetas compila SRC DAT      write the tile file from its source\n"
                 "       losetas descompila DAT SRC   write the source of a tile file\n"
                 "       losetas hoja DAT PNG         draw all tiles into one picture\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        uso();
        return 64;
    }
    std::string orden = argv[1];
    if (orden == "compila") {
        return compila(argv[2], argv[3]);
    }
    if (orden == "descompila") {
        return descompila(argv[2], argv[3]);
    }
    if (orden == "hoja") {
        return hoja(argv[2], argv[3]);
    }
    uso();
    return 64;
}
