// The tile file: 21 background and 11 brick images read as text into fixed buffers.
#include "levels/losetas.h"

#include <cstring>

#include "levels/lectura.h"
#include "platform/console.h"
#include "platform/textfile.h"

uint8_t bitnada[NFONDOS][TAMIMAGEN];
uint8_t bitbrick[NLADRILLOS][TAMIMAGEN];

void vacialosetas()
{
    std::memset(bitnada, 0, sizeof bitnada);
    std::memset(bitbrick, 0, sizeof bitbrick);
}

// Fills one record; false once the data is exhausted, so a short file leaves
// the rest of this record and every later one at zero.
static bool leeregistro(uint8_t* registro)
{
    int hecho = 0;
    while (hecho < TAMIMAGEN) {
        int n = leebloque(registro + hecho, TAMIMAGEN - hecho);
        if (n <= 0) {
            return false;
        }
        hecho += n;
    }
    return true;
}

void leelosetasabiertas()
{
    for (int i = 0; i < NFONDOS; i++) {
        if (!leeregistro(bitnada[i])) {
            return;
        }
    }
    for (int i = 0; i < NLADRILLOS; i++) {
        if (!leeregistro(bitbrick[i])) {
            return;
        }
    }
}

bool leelosetas()
{
    // The buffers are zeroed whether or not the file is there.
    vacialosetas();
    if (!abretexto("evgraph.dat")) {
        escribe("\nError: Fichero EVGRAPH.DAT no encontrado.\n");
        return false;
    }
    leelosetasabiertas();
    cierratexto();
    return true;
}
