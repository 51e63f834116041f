// Shots of the shown page at chosen game times, and at the end of the run.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/nucleo.h"
#include "platform/harness/png.h"

namespace {

struct Foto {
    int64_t ms;          // FOTOALFINAL: the picture shown when the run stops
    std::string fichero;
    bool hecha;
};

std::vector<Foto> fotos;
size_t proxima = 0;   // the first shot not yet taken
bool fallofotos = false;

// Before the display opens (or when it never does) the screen is black.
const uint8_t* paginamostrada()
{
    static const std::vector<uint8_t> negra(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, 0);
    const uint8_t* p = pagina(visual_page());
    return p != nullptr ? p : negra.data();
}

void toma(Foto& foto)
{
    foto.hecha = true;
    if (!write_png(foto.fichero.c_str(), paginamostrada(), SCREEN_WIDTH, SCREEN_HEIGHT)) {
        fprintf(stderr, "zaldor: cannot write the shot %s: %s\n", foto.fichero.c_str(), strerror(errno));
        fallofotos = true;
    }
}

}

namespace nucleo {

void reiniciafotos()
{
    fotos.clear();
    proxima = 0;
    fallofotos = false;
}

bool anadefoto(int64_t ms, const char* fichero)
{
    FILE* f = fopen(fichero, "wb");
    if (f == nullptr) {
        return false;
    }
    fclose(f);
    fotos.push_back(Foto{ms, fichero, false});
    // Shots are kept in time order, so a move of the clock looks only at the front.
    std::stable_sort(fotos.begin(), fotos.end(), [](const Foto& a, const Foto& b) {
        return (a.ms == FOTOALFINAL ? INT64_MAX : a.ms) < (b.ms == FOTOALFINAL ? INT64_MAX : b.ms);
    });
    return true;
}

void tomafotos(int64_t t)
{
    while (proxima < fotos.size() && fotos[proxima].ms != FOTOALFINAL && fotos[proxima].ms < t) {
        toma(fotos[proxima]);
        proxima++;
    }
}

bool cierrafotos()
{
    for (Foto& foto : fotos) {
        if (!foto.hecha) {
            toma(foto);
        }
    }
    fotos.clear();
    proxima = 0;
    return !fallofotos;
}

}
