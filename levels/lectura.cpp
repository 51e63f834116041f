// Bytes held in memory read under the text-file rules of the data files.
#include "levels/lectura.h"

static const uint8_t* memdatos = nullptr;
static size_t memlargo = 0;
static size_t mempos = 0;

void abretextomemoria(const uint8_t* datos, size_t largo)
{
    memdatos = datos;
    memlargo = 0;
    mempos = 0;
    // The data ends at the first 0x1A, as a text file's does.
    while (memlargo < largo && datos[memlargo] != 0x1A) {
        memlargo++;
    }
}

int leepiezamemoria(char* buf, int tam)
{
    if (tam <= 0) {
        return 0;
    }
    int n = 0;
    while (n < tam - 1 && mempos < memlargo) {
        char c = static_cast<char>(memdatos[mempos++]);
        if (c == '\r') {
            continue;
        }
        buf[n++] = c;
        if (c == '\n') {
            break;
        }
    }
    buf[n] = '\0';
    return n;
}

int leebloquememoria(uint8_t* buf, int n)
{
    int hecho = 0;
    while (hecho < n && mempos < memlargo) {
        uint8_t c = memdatos[mempos++];
        if (c != '\r') {
            buf[hecho++] = c;
        }
    }
    return hecho;
}
