// PNG files of colour numbers: RGB through the 16-colour palette, in stored (uncompressed) deflate blocks.
#include "platform/harness/png.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The 256-entry CRC-32 table that PNG chunks need, built at compile time from the reflected
// polynomial, with one entry per byte value.
constexpr auto tablacrc = [] {
    struct {
        uint32_t v[256];
    } t{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        t.v[n] = c;
    }
    return t;
}();

uint32_t crcpng(const uint8_t* p, size_t n, uint32_t c = 0)
{
    // Inverting before and after makes the default c = 0 give the standard CRC, and passing an
    // earlier result continues it over more bytes.
    c = ~c;
    for (size_t i = 0; i < n; i++) {
        c = tablacrc.v[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    }
    return ~c;
}

// Big-endian, as PNG stores every 32-bit number.
void pon32(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x >> 24));
    v.push_back(static_cast<uint8_t>(x >> 16));
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}

// A chunk: length, type, data, and the CRC of type and data.
void trozo(std::vector<uint8_t>& salida, const char* tipo, const std::vector<uint8_t>& datos)
{
    pon32(salida, static_cast<uint32_t>(datos.size()));
    size_t inicio = salida.size();
    salida.insert(salida.end(), tipo, tipo + 4);
    salida.insert(salida.end(), datos.begin(), datos.end());
    // The CRC starts at inicio, after the length, so it covers the type and data only.
    pon32(salida, crcpng(salida.data() + inicio, salida.size() - inicio));
}

}

bool write_png(const char* fichero, const uint8_t* colores, int ancho, int alto)
{
    if (ancho <= 0 || alto <= 0) {
        return false;
    }
    // The picture as PNG rows: a filter byte of 0, then red, green, blue per pixel.
    const size_t fila = 1 + 3 * static_cast<size_t>(ancho);
    std::vector<uint8_t> filas(fila * static_cast<size_t>(alto));
    uint8_t* p = filas.data();
    for (int y = 0; y < alto; y++) {
        *p++ = 0;
        const uint8_t* origen = colores + static_cast<size_t>(y) * ancho;
        for (int x = 0; x < ancho; x++) {
            // Masking to 15 keeps any byte inside the 16-entry palette.
            const uint8_t* rgb = PALETTE[origen[x] & 15];
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            p += 3;
        }
    }

    // zlib stream: header, stored blocks of at most 65535 bytes, Adler-32.
    const size_t bloques = filas.size() / 65535 + 1;
    // Each stored block costs 5 header bytes. For 320x200, rows are 961 bytes and 192200 in all,
    // giving 3 blocks of 65535, 65535 and 61130 bytes.
    std::vector<uint8_t> zlib(2 + 5 * bloques + filas.size() + 4);
    zlib[0] = 0x78;
    zlib[1] = 0x01;
    size_t z = 2;
    size_t hecho = 0;
    do {
        size_t n = filas.size() - hecho < 65535 ? filas.size() - hecho : 65535;
        bool ultimo = hecho + n == filas.size();
        // Only the block that reaches the end of the rows gets the final-block bit.
        zlib[z++] = ultimo ? 1 : 0;
        zlib[z++] = static_cast<uint8_t>(n);
        zlib[z++] = static_cast<uint8_t>(n >> 8);
        // LEN and then its one's complement NLEN, both little-endian as deflate stores them.
        zlib[z++] = static_cast<uint8_t>(~n);
        zlib[z++] = static_cast<uint8_t>(~n >> 8);
        std::memcpy(zlib.data() + z, filas.data() + hecho, n);
        z += n;
        hecho += n;
    } while (hecho < filas.size());
    // bloques counts one block too many when the rows fill whole blocks exactly, so the buffer is
    // cut to what was written.
    zlib.resize(z);
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t v : filas) {
        // Adler-32 of the uncompressed rows, with both sums kept below the prime 65521.
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    pon32(zlib, (b << 16) | a);

    std::vector<uint8_t> cabecera;
    pon32(cabecera, static_cast<uint32_t>(ancho));
    pon32(cabecera, static_cast<uint32_t>(alto));
    cabecera.insert(cabecera.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, filters, no interlace

    std::vector<uint8_t> salida = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    trozo(salida, "IHDR", cabecera);
    trozo(salida, "IDAT", zlib);
    trozo(salida, "IEND", {});

    FILE* f = fopen(fichero, "wb");
    if (f == nullptr) {
        return false;
    }
    bool bien = fwrite(salida.data(), 1, salida.size(), f) == salida.size();
    // A failed fclose counts too, since buffered bytes may only be written then.
    bien = fclose(f) == 0 && bien;
    return bien;
}
