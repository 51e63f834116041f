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
#include "tests/support/fixtures.h"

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

