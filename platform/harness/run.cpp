// A run of the program: the command line, the outputs opened up front, the game on its backend, the files finished.
#include "platform/harness/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/nucleo.h"
#include "platform/textfile.h"
#include "platform/sdl/window.h"

namespace {

const char USO[] =
    "usage: zaldor [options]\n"
    "  --headless       no window and no audio device; run on game time, as fast as possible\n"
    "  --keys FILE|-    the key script to feed (- reads standard input); replays in the window\n"
    "  --seed N         seed the random generator with N (0 to 65535)\n"
    "  --until MS       stop the run when game time reaches MS\n"
    "  --trace FILE     write the event trace (JSON Lines)\n"
    "  --shot MS:FILE   write the picture shown at game time MS as PNG (repeatable);\n"
    "                   end:FILE writes the picture shown when the run stops\n"
    "  --wav FILE       write the speaker output as WAV\n"
    "  --record FILE    write every key byte read, with its stamp, as a key script\n"
    "  --check          load the data files and report, then end; opens no window\n"
    "  --help           this text\n";

// Times beyond this are refused: no sum of game times can then overflow.
constexpr int64_t TIEMPOMAXIMO = 1000000000000000;

struct Opciones {
    bool headless = false;
    bool comprobar = false;
    const char* teclas = nullptr;
    int32_t semilla = -1;
    int64_t hasta = -1;
    const char* traza = nullptr;
    const char* onda = nullptr;
    const char* grabacion = nullptr;
    std::vector<std::pair<int64_t, std::string>> fotos;
};

bool comprobando = false;

bool leeentero(const char* s, int64_t maximo, int64_t& valor)
{
    if (*s == '\0') {
        return false;
    }
    valor = 0;
    for (; *s != '\0'; s++) {
        if (*s < '0' || *s > '9') {
            return false;
        }
        valor = valor * 10 + (*s - '0');
        if (valor > maximo) {
            return false;
        }
    }
    return true;
}

// Empty on success, otherwise the one-line error (with no newline). ayuda is
// set by --help.
std::string leeopciones(int argc, char** argv, Opciones& o, bool& ayuda)
{
    ayuda = false;
    for (int i = 1; i < argc; i++) {
        std::string nombre = argv[i];
        const char* valor = nullptr;
        bool convalor = false;
        size_t igual = nombre.find('=');
        if (nombre.compare(0, 2, "--") == 0 && igual != std::string::npos) {
            valor = argv[i] + igual + 1;
            nombre.resize(igual);
            convalor = true;
        }
        auto toma = [&]() -> const char* {
            if (convalor) {
                return valor;
            }
            if (i + 1 >= argc) {
                return nullptr;
            }
            return argv[++i];
        };
        auto sinvalor = [&](bool& bandera) -> std::string {
            if (convalor) {
                return nombre + " takes no value";
            }
            bandera = true;
            return "";
        };
        std::string error;
        if (nombre == "--help") {
            bool b = false;
            error = sinvalor(b);
            if (error.empty()) {
                ayuda = true;
                return "";
            }
        } else if (nombre == "--headless") {
            error = sinvalor(o.headless);
        } else if (nombre == "--check") {
            error = sinvalor(o.comprobar);
        } else if (nombre == "--keys" || nombre == "--trace" || nombre == "--wav" || nombre == "--record") {
            const char* v = toma();
            const char** destino = nombre == "--keys"    ? &o.teclas
                                   : nombre == "--trace" ? &o.traza
                                   : nombre == "--wav"   ? &o.onda
                                                         : &o.grabacion;
            if (v == nullptr || *v == '\0') {
                error = nombre + " needs a file name";
            } else if (*destino != nullptr) {
                error = nombre + " given twice";
            } else {
                *destino = v;
            }
        } else if (nombre == "--seed") {
            const char* v = toma();
            int64_t n = 0;
            if (v == nullptr || !leeentero(v, 65535, n)) {
                error = "--seed needs a number from 0 to 65535";
            } else if (o.semilla >= 0) {
                error = "--seed given twice";
            } else {
                o.semilla = static_cast<int32_t>(n);
            }
        } else if (nombre == "--until") {
            const char* v = toma();
            int64_t n = 0;
            if (v == nullptr || !leeentero(v, TIEMPOMAXIMO, n)) {
                error = "--until needs a time in ms (a whole number from 0)";
            } else if (o.hasta >= 0) {
                error = "--until given twice";
            } else {
                o.hasta = n;
            }
        } else if (nombre == "--shot") {
            const char* v = toma();
            const char* dos = v != nullptr ? std::strchr(v, ':') : nullptr;
            int64_t n = 0;
            if (dos == nullptr || dos[1] == '\0') {
                error = "--shot needs MS:FILE or end:FILE";
            } else {
                std::string cuando(v, dos);
                if (cuando == "end") {
                    o.fotos.emplace_back(nucleo::FOTOALFINAL, dos + 1);
                } else if (leeentero(cuando.c_str(), TIEMPOMAXIMO, n)) {
                    o.fotos.emplace_back(n, dos + 1);
                } else {
                    error = "--shot needs MS:FILE or end:FILE, with MS a whole number from 0";
                }
            }
        } else if (nombre.compare(0, 1, "-") == 0) {
            error = "unknown option " + nombre;
        } else {
            error = "unexpected argument " + nombre;
        }
        if (!error.empty()) {
            return error;
        }
    }
    return "";
}

void avisa(const std::string& texto)
{
    fprintf(stderr, "zaldor: %s\n", texto.c_str());
}

std::string noseescribe(const char* fichero, int error)
{
    return std::string("cannot write ") + fichero + ": " + std::strerror(error);
}

// Opens every output before the run, so a bad name costs nothing. False after
// printing which file failed.
bool abresalidas(const Opciones& o, uint16_t semilla)
{
    if (o.traza != nullptr && !nucleo::abretraza(o.traza)) {
        avisa(noseescribe(o.traza, errno));
        return false;
    }
    if (o.onda != nullptr && !nucleo::abreonda(o.onda)) {
        avisa(noseescribe(o.onda, errno));
        return false;
    }
    if (o.grabacion != nullptr && !nucleo::abregrabacion(o.grabacion, semilla)) {
        avisa(noseescribe(o.grabacion, errno));
        return false;
    }
    for (const auto& [ms, fichero] : o.fotos) {
        if (!nucleo::anadefoto(ms, fichero.c_str())) {
            avisa(noseescribe(fichero.c_str(), errno));
            return false;
        }
    }
    return true;
}

// Finishes every output; false when one could not be written.
bool cierrasalidas(const Opciones& o)
{
    bool bien = nucleo::cierrafotos();
    if (!nucleo::cierraonda()) {
        avisa(noseescribe(o.onda, errno));
        bien = false;
    }
    if (!nucleo::cierratraza()) {
        avisa(noseescribe(o.traza, errno));
        bien = false;
    }
    if (!nucleo::cierragrabacion()) {
        avisa(noseescribe(o.grabacion, errno));
        bien = false;
    }
    return bien;
}

}

bool modocomprobar()
{
    return comprobando;
}

int run_program(int argc, char** argv, int (*juego)())
{
    Opciones o;
    bool ayuda = false;
    std::string error = leeopciones(argc, argv, o, ayuda);
    if (!error.empty()) {
        avisa(error);
        fputs(USO, stderr);
        return 64;
    }
    if (ayuda) {
        fputs(USO, stdout);
        fflush(stdout);
        return 0;
    }

    KeyScript guion;
    if (o.teclas != nullptr) {
        bool entrada = std::strcmp(o.teclas, "-") == 0;
        FILE* f = entrada ? stdin : fopen(o.teclas, "rb");
        if (f == nullptr) {
            avisa(std::string("cannot read the key script ") + o.teclas + ": " + std::strerror(errno));
            return 66;
        }
        bool bien = read_key_script(f, guion, error);
        if (!entrada) {
            fclose(f);
        }
        if (!bien) {
            avisa(std::string(entrada ? "standard input" : o.teclas) + ": " + error);
            return 64;
        }
    }

    nucleo::Modo modo = o.headless || o.comprobar ? nucleo::Modo::sinventana
                        : o.teclas != nullptr     ? nucleo::Modo::repeticion
                                                  : nucleo::Modo::ventana;
    int64_t tope = o.hasta >= 0 ? o.hasta : nucleo::SINLIMITE;
    if (modo == nucleo::Modo::sinventana) {
        // Nobody is at the keyboard of a headless run: ten minutes after the
        // last key it has surely settled into waiting for ever.
        int64_t ultimo = guion.stamps.empty() ? 0 : guion.stamps.back();
        if (ultimo + nucleo::INACTIVIDAD < tope) {
            tope = ultimo + nucleo::INACTIVIDAD;
        }
    }
    uint16_t semilla = static_cast<uint16_t>(o.semilla >= 0      ? o.semilla
                                             : guion.seed >= 0 ? guion.seed
                                                               : time(nullptr) & 0xFFFF);

    comprobando = o.comprobar;
    nucleo::reiniciareloj(modo, tope, o.hasta >= 0 ? o.hasta : nucleo::SINLIMITE);
    nucleo::reiniciateclado(std::move(guion));
    nucleo::reiniciafotos();
    nucleo::reiniciasesion();
    nucleo::ponsemilla(semilla);
    close_text_file();

    if (!abresalidas(o, semilla)) {
        nucleo::reiniciafotos();
        cierrasalidas(o);
        return 73;
    }
    if (modo != nucleo::Modo::sinventana) {
        ventana::ignorateclas(modo == nucleo::Modo::repeticion);
    }

    int estado;
    try {
        estado = juego();
    } catch (const RunEnd& fin) {
        estado = fin.estado;
    }
    fflush(stdout);

    bool bien = cierrasalidas(o);
    nucleo::terminasesion();
    close_text_file();
    return bien ? estado : 73;
}
