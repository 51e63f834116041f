// Helpers for tests of whole runs: scratch directories (one with the shipped data), in-process runs with captured output, file reading.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/harness/run.h"

// A directory of its own for each test, removed afterwards.
class Carpeta {
public:
    Carpeta()
    {
        std::string plantilla = (std::filesystem::temp_directory_path() / "zaldor-XXXXXX").string();
        std::vector<char> nombre(plantilla.begin(), plantilla.end());
        nombre.push_back('\0');
        char* hecho = mkdtemp(nombre.data());
        EXPECT_NE(hecho, nullptr);
        ruta_ = hecho != nullptr ? hecho : "";
    }
    ~Carpeta()
    {
        std::error_code ec;
        std::filesystem::remove_all(ruta_, ec);
    }
    Carpeta(const Carpeta&) = delete;
    Carpeta& operator=(const Carpeta&) = delete;

    std::string operator/(const std::string& nombre) const
    {
        return (std::filesystem::path(ruta_) / nombre).string();
    }
    const std::string& ruta() const { return ruta_; }

private:
    std::string ruta_;
};

// A scratch directory holding the shipped data files, made the current
// directory while a run in this process looks for them there.
class ConDatos {
public:
    ConDatos()
    {
        for (const char* f : {"evgraph.dat", "levels.dat"}) {
            std::filesystem::copy_file(std::filesystem::path(ZALDOR_DATA_DIR) / f, dir_ / f);
        }
        antes_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.ruta());
    }
    ~ConDatos() { std::filesystem::current_path(antes_); }
    ConDatos(const ConDatos&) = delete;
    ConDatos& operator=(const ConDatos&) = delete;

    std::string operator/(const std::string& nombre) const { return dir_ / nombre; }
    const std::string& ruta() const { return dir_.ruta(); }

private:
    Carpeta dir_;
    std::filesystem::path antes_;
};

// The program alone in a folder of its own, with no data installed beside it:
// for runs that must find no data file but what their current folder holds.
inline const std::string& lone_binary()
{
    static Carpeta folder;
    static const std::string path = [] {
        const std::string p = folder / "zaldor";
        std::filesystem::copy_file(ZALDOR_BINARY, p);
        return p;
    }();
    return path;
}

inline void escribefichero(const std::string& ruta, const std::string& datos)
{
    std::ofstream f(ruta, std::ios::binary);
    f << datos;
}

inline std::string leefichero(const std::string& ruta)
{
    std::ifstream f(ruta, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::vector<std::string> lineasde(const std::string& texto)
{
    std::vector<std::string> lineas;
    std::stringstream s(texto);
    std::string l;
    while (std::getline(s, l)) {
        lineas.push_back(l);
    }
    return lineas;
}

struct Resultado {
    int estado;
    std::string salida;   // standard output
    std::string errores;  // standard error
};

// Runs run_program() in this process with "zaldor" and the given arguments.
inline Resultado corre(std::vector<std::string> args, int (*juego)())
{
    args.insert(args.begin(), "zaldor");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int estado = run_program(static_cast<int>(args.size()), argv.data(), juego);
    std::string salida = testing::internal::GetCapturedStdout();
    std::string errores = testing::internal::GetCapturedStderr();
    return {estado, salida, errores};
}

// Reads a PNG of 8-bit RGB rows with filter 0 whose zlib stream is made of
// stored blocks, checking every CRC and the Adler-32. Anything else fails.
struct Imagen {
    uint32_t ancho = 0;
    uint32_t alto = 0;
    std::vector<uint8_t> rgb;
};

inline uint32_t crcbitabit(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++) {
        c ^= p[i];
        for (int k = 0; k < 8; k++) {
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
    }
    return ~c;
}

inline uint32_t be32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

inline bool leepng(const std::string& ruta, Imagen& img, std::string& error)
{
    std::string d = leefichero(ruta);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(d.data());
    const uint8_t firma[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (d.size() < 8 || std::memcmp(p, firma, 8) != 0) {
        error = "no PNG signature";
        return false;
    }
    std::vector<uint8_t> z;
    bool fin = false;
    size_t i = 8;
    while (i + 12 <= d.size() && !fin) {
        uint32_t n = be32(p + i);
        if (i + 12 + n > d.size()) {
            error = "chunk past the end";
            return false;
        }
        std::string tipo(d, i + 4, 4);
        if (crcbitabit(p + i + 4, n + 4) != be32(p + i + 8 + n)) {
            error = "bad CRC in " + tipo;
            return false;
        }
        const uint8_t* datos = p + i + 8;
        if (tipo == "IHDR") {
            img.ancho = be32(datos);
            img.alto = be32(datos + 4);
            if (n != 13 || datos[8] != 8 || datos[9] != 2 || datos[10] != 0 || datos[11] != 0 || datos[12] != 0) {
                error = "not 8-bit RGB";
                return false;
            }
        } else if (tipo == "IDAT") {
            z.insert(z.end(), datos, datos + n);
        } else if (tipo == "IEND") {
            fin = true;
        }
        i += 12 + n;
    }
    if (!fin || z.size() < 6 || (z[0] * 256 + z[1]) % 31 != 0 || (z[0] & 15) != 8) {
        error = "bad zlib stream or no IEND";
        return false;
    }
    std::vector<uint8_t> crudo;
    size_t k = 2;
    bool ultimo = false;
    while (!ultimo) {
        if (k + 5 > z.size() || (z[k] & 6) != 0) {
            error = "not a stored block";
            return false;
        }
        ultimo = z[k] & 1;
        size_t len = z[k + 1] | z[k + 2] << 8;
        size_t nlen = z[k + 3] | z[k + 4] << 8;
        if ((len ^ nlen) != 0xFFFF || k + 5 + len > z.size()) {
            error = "bad stored block";
            return false;
        }
        crudo.insert(crudo.end(), z.begin() + static_cast<long>(k + 5), z.begin() + static_cast<long>(k + 5 + len));
        k += 5 + len;
    }
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t v : crudo) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    if (k + 4 != z.size() || be32(z.data() + k) != (b << 16 | a)) {
        error = "bad Adler-32";
        return false;
    }
    size_t fila = 1 + 3 * size_t{img.ancho};
    if (crudo.size() != fila * img.alto) {
        error = "wrong amount of pixel data";
        return false;
    }
    img.rgb.clear();
    for (uint32_t y = 0; y < img.alto; y++) {
        if (crudo[y * fila] != 0) {
            error = "a filtered row";
            return false;
        }
        img.rgb.insert(img.rgb.end(), crudo.begin() + static_cast<long>(y * fila + 1),
                       crudo.begin() + static_cast<long>((y + 1) * fila));
    }
    return true;
}
