// Draws every level of a level file on one PNG sheet: its preset well in the game's tiles, its stage and its settings.
//
// Usage: hojaniveles LEVELS.DAT EVGRAPH.DAT SALIDA.png
//
// The files are read by the game's own loader, which prints its messages as
// at start-up; a file with errors draws nothing and ends with status 1. Each
// level is painted into page 0 with the game's painters, as the well looks
// when the level starts (before the preset's full rows go), and the region is
// copied onto the sheet: three levels of a stage side by side, two stages to
// a row.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "display/cells.h"
#include "display/graphics_setup.h"
#include "game/state.h"
#include "game/well.h"
#include "levels/loader.h"
#include "levels/level_table.h"
#include "platform/graphics.h"
#include "platform/harness/png.h"

namespace fs = std::filesystem;

namespace {

// The region of page 0 that makes one level's card: the well with its frame,
// a title line above it and the settings below it.
constexpr int CARDX = 168;
constexpr int CARDANCHO = 168;
constexpr int CARDALTO = SCREEN_HEIGHT;
constexpr int SEPARACION = 16;   // between two stages on a row
constexpr int FASESPORFILA = 2;

// The loader reads both files from the current directory, under these names.
bool cargaen(const fs::path& niveles, const fs::path& losetas, int32_t& errores)
{
    std::string plantilla = (fs::temp_directory_path() / "hojaniveles-XXXXXX").string();
    std::vector<char> nombre(plantilla.begin(), plantilla.end());
    nombre.push_back('\0');
    if (mkdtemp(nombre.data()) == nullptr) {
        std::fprintf(stderr, "hojaniveles: cannot make a scratch directory\n");
        return false;
    }
    const fs::path dir = nombre.data();
    std::error_code ec;
    fs::copy_file(niveles, dir / "levels.dat", ec);
    if (!ec) {
        fs::copy_file(losetas, dir / "evgraph.dat", ec);
    }
    if (ec) {
        std::fprintf(stderr, "hojaniveles: %s\n", ec.message().c_str());
        fs::remove_all(dir, ec);
        return false;
    }
    const fs::path antes = fs::current_path();
    fs::current_path(dir);
    errores = cargador();
    fs::current_path(antes);
    fs::remove_all(dir, ec);
    return true;
}

void escribelinea(int x, int y, int color, const char* texto)
{
    setcolor(color);
    outtextxy(x, y, texto);
}

// One level on page 0: title, framed preset well, settings.
void pintanivel(int n)
{
    setcolor(0);
    cleardevice();
    level = static_cast<uint8_t>(n);
    const scrrec& s = scr[n];

    const int m = e / 2;
    recuadro(15 * e + m - 1, 2 * e + m - 1, 11 * e + 1, 21 * e + 1, m, 1, 3, 15, 0);
    for (int fila = 0; fila < 20; fila++) {
        for (int col = 0; col < 10; col++) {
            const uint8_t codigo = fila >= 20 - s.altura ? s.pantalla[fila][col] : EMPTY;
            if (codigo <= 9) {
                pintaladrillo(static_cast<int16_t>(col + 16), static_cast<int16_t>(fila + 3), codigo);
            } else {
                borraladrillo(static_cast<int16_t>(col + 16), static_cast<int16_t>(fila + 3));
            }
        }
    }

    // The stored name keeps the newline of its line.
    char nombre[NAME_LENGTH];
    std::snprintf(nombre, sizeof nombre, "%s", scrname[(n - 1) / 3]);
    nombre[std::strcspn(nombre, "\n")] = '\0';
    char texto[64];
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    std::snprintf(texto, sizeof texto, "%d  %s", n, nombre);
    escribelinea(CARDX + 4, 4, 14, texto);

    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    const int x = CARDX + 8;
    std::snprintf(texto, sizeof texto, "LINES %u  SPEED %d", s.lineas, s.velocidad / 6);
    escribelinea(x, 288, 15, texto);
    std::snprintf(texto, sizeof texto, "%s  ACCEL %u", s.juego == 255 ? "4 BRICKS" : "5 BRICKS", s.aceleracion);
    escribelinea(x, 302, 15, texto);
    if (s.elevador == 1) {
        std::snprintf(texto, sizeof texto, "LIFT %u", s.freqelevador);
        escribelinea(x, 316, 11, texto);
    } else {
        escribelinea(x, 316, 8, "LIFT OFF");
    }
    if (s.defectos == 1) {
        std::snprintf(texto, sizeof texto, "DEFECTS %u", s.freqdefectos);
        escribelinea(x + 80, 316, 13, texto);
    } else {
        escribelinea(x + 80, 316, 8, "DEFECTS OFF");
    }
    std::snprintf(texto, sizeof texto, "BACKGROUND %u  PRESET %u", s.fondo, s.altura);
    escribelinea(x, 330, 7, texto);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: hojaniveles LEVELS.DAT EVGRAPH.DAT SALIDA.png\n");
        return 64;
    }
    const fs::path niveles = fs::absolute(argv[1]);
    const fs::path losetas = fs::absolute(argv[2]);
    const char* salida = argv[3];

    reset_game_state();
    e = 12;
    empty_preset_screens();
    int32_t errores = 0;
    if (!cargaen(niveles, losetas, errores)) {
        return 1;
    }
    if (errores > 0) {
        std::printf("\nTotal errors : %d \n\n", errores);
        return 1;
    }
    if (opengraph() != 0) {
        return 2;
    }

    const int cuantos = lastlevel - 1;
    const int fases = (cuantos + 2) / 3;
    const int filas = (fases + FASESPORFILA - 1) / FASESPORFILA;
    const int porfila = fases < FASESPORFILA ? fases : FASESPORFILA;
    const int ancho = porfila * 3 * CARDANCHO + (porfila - 1) * SEPARACION;
    const int alto = filas * CARDALTO;
    std::vector<uint8_t> hoja(static_cast<size_t>(ancho) * static_cast<size_t>(alto), 0);

    for (int n = 1; n <= cuantos; n++) {
        pintanivel(n);
        const int fase = (n - 1) / 3;
        const int x0 = (fase % FASESPORFILA) * (3 * CARDANCHO + SEPARACION) + ((n - 1) % 3) * CARDANCHO;
        const int y0 = (fase / FASESPORFILA) * CARDALTO;
        const uint8_t* p = pagina(0);
        for (int y = 0; y < CARDALTO; y++) {
            std::memcpy(&hoja[static_cast<size_t>(y0 + y) * static_cast<size_t>(ancho) + static_cast<size_t>(x0)],
                        p + y * SCREEN_WIDTH + CARDX, CARDANCHO);
        }
    }
    closegraph();

    if (!write_png(salida, hoja.data(), ancho, alto)) {
        std::fprintf(stderr, "hojaniveles: cannot write %s\n", salida);
        return 1;
    }
    std::printf("%d levels in %d stages: %s\n", cuantos, fases, salida);
    return 0;
}
