// Text files read whole at opening: carriage returns dropped, the data cut at the first 0x1A.
#include "platform/textfile.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> datos;
size_t posicion = 0;

// Appends what a text reading gives of these bytes; false once a 0x1A has
// ended the data.
bool anade(const uint8_t* bytes, size_t largo)
{
    for (size_t i = 0; i < largo; i++) {
        if (bytes[i] == 0x1A) {
            return false;
        }
        if (bytes[i] != 0x0D) {
            datos.push_back(bytes[i]);
        }
    }
    return true;
}

}

void open_text_bytes(const uint8_t* bytes, size_t largo)
{
    close_text_file();
    if (bytes != nullptr) {
        anade(bytes, largo);
    }
}

bool open_text_file(const char* nombre)
{
    close_text_file();
    // Opened without waiting, and taken only if it is a plain file: a pipe
    // with no writer would block the opening for ever, and a device such as
    // /dev/zero would be read without end.
    int fd = open(nombre, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        close(fd);
        return false;
    }
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && anade(buf, n)) {
    }
    bool bien = !ferror(f);
    fclose(f);
    if (!bien) {
        datos.clear();
    }
    return bien;
}

int read_line_piece(char* buf, int tam)
{
    if (tam <= 0) {
        return 0;
    }
    int n = 0;
    while (n < tam - 1 && posicion < datos.size()) {
        char c = static_cast<char>(datos[posicion++]);
        buf[n++] = c;
        if (c == '\n') {
            break;
        }
    }
    buf[n] = '\0';
    return n;
}

int read_block(uint8_t* buf, int n)
{
    if (n <= 0) {
        return 0;
    }
    size_t quedan = datos.size() - posicion;
    size_t cuantos = static_cast<size_t>(n) < quedan ? static_cast<size_t>(n) : quedan;
    if (cuantos > 0) {
        std::memcpy(buf, datos.data() + posicion, cuantos);
        posicion += cuantos;
    }
    return static_cast<int>(cuantos);
}

void close_text_file()
{
    datos.clear();
    posicion = 0;
}
