// Faults of the machine: no display, data files that cannot be read, outputs that cannot be written, huge key scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/program.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "tests/support/run_in_process.h"

namespace fs = std::filesystem;

namespace {

// The program run as its own process, with its output kept apart.
struct Proceso {
    bool acabo = false;     // false: still running at the deadline, and killed
    int estado = -1;
    std::string salida;
    std::string errores;
    long memoriakb = 0;     // the largest resident size it reached
};

// Runs the program in dir with args; entorno sets (or, with nullptr, removes)
// variables of its environment. Killed if it outlives the deadline.
Proceso lanza(const std::string& dir, std::vector<std::string> args,
              const std::vector<std::pair<const char*, const char*>>& entorno, int segundos)
{
    args.insert(args.begin(), ZALDOR_BINARY);
    const std::string fsalida = dir + "/.salida";
    const std::string ferrores = dir + "/.errores";
    pid_t hijo = fork();
    if (hijo == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        for (const auto& [nombre, valor] : entorno) {
            if (valor == nullptr) {
                unsetenv(nombre);
            } else {
                setenv(nombre, valor, 1);
            }
        }
        int o = open(fsalida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(ferrores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int nulo = open("/dev/null", O_RDONLY);
        dup2(o, 1);
        dup2(e, 2);
        dup2(nulo, 0);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Proceso p;
    int st = 0;
    struct rusage uso {};
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    pid_t r = 0;
    while ((r = wait4(hijo, &st, WNOHANG, &uso)) == 0 && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (r == 0) {
        kill(hijo, SIGKILL);
        wait4(hijo, &st, 0, &uso);
    } else {
        p.acabo = true;
        p.estado = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    p.memoriakb = uso.ru_maxrss;
    p.salida = leefichero(fsalida);
    p.errores = leefichero(ferrores);
    return p;
}

const char CARGANDO[] = "WAIT A MOMENT.......\n";
const char SINGRAFICOS[] = "\rERROR: Necesita tarjeta gráfica EGA o VGA.\n";

}  // namespace

// However the display is missing, the run says so in the game's own words,
// prints nothing else and ends with status 2: it never plays on unseen.
TEST(Fallos, SinPantallaSoloSuMensaje)
{
    ConDatos d;
    struct Caso {
        const char* nombre;
        std::vector<std::pair<const char*, const char*>> entorno;
    };
    const std::vector<Caso> casos = {
        {"no display at all", {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}}},
        {"X11 asked for, no DISPLAY", {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "x11"}}},
        {"DISPLAY naming no server", {{"DISPLAY", ":4093"}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "x11"}}},
        {"a video driver that does not exist", {{"SDL_VIDEODRIVER", "nosuchdriver"}}},
    };
    for (const Caso& c : casos) {
        Proceso p = lanza(d.ruta(), {}, c.entorno, 20);
        ASSERT_TRUE(p.acabo) << c.nombre << ": still running after 20 s with no display to show it";
        EXPECT_EQ(p.estado, 2) << c.nombre;
        EXPECT_EQ(p.salida, std::string(CARGANDO) + SINGRAFICOS) << c.nombre;
        EXPECT_EQ(p.errores, "") << c.nombre;
    }
}

// Data files that are there but cannot be read are reported as missing, with
// the loader's own message, and never hang the start: a directory, a pipe
// with nobody writing to it, a device without end, a file without permission.
void compruebanoseleen(const char* fichero, const char* clase, const char* mensaje)
{
    const std::string nombre = std::string(fichero) + " as " + clase;
    ConDatos d;
    fs::remove(d / fichero);
    const std::string ruta = d / fichero;
    if (std::string(clase) == "directory") {
        fs::create_directory(ruta);
    } else if (std::string(clase) == "pipe") {
        ASSERT_EQ(mkfifo(ruta.c_str(), 0644), 0);
    } else if (std::string(clase) == "device") {
        fs::create_symlink("/dev/zero", ruta);
    } else {
        escribefichero(ruta, "nivel 1\n");
        fs::permissions(ruta, fs::perms::none);
    }
    Proceso p = lanza(d.ruta(), {"--headless", "--trace", "t.jsonl"}, {}, 20);
    ASSERT_TRUE(p.acabo) << nombre << ": the start hangs";
    EXPECT_EQ(p.estado, 1) << nombre;
    EXPECT_EQ(p.salida, std::string(mensaje) + "\nTotal errors : 1 \n\n") << nombre;
    EXPECT_EQ(p.errores, "") << nombre;
    EXPECT_EQ(leefichero(d / "t.jsonl"), "") << nombre;
}

const char NOEVGRAPH[] = "\nError: Fichero EVGRAPH.DAT no encontrado.\n";
const char NOLEVELS[] = "\nError: Fichero LEVELS.DAT no encontrado.\n";

TEST(Fallos, FicherosQueNoSePuedenLeer)
{
    // The tile file is read first; its failure leaves the level file unread.
    const char* const casos[][3] = {
        {"evgraph.dat", "directory", NOEVGRAPH}, {"levels.dat", "directory", NOLEVELS},
        {"evgraph.dat", "pipe", NOEVGRAPH},      {"levels.dat", "pipe", NOLEVELS},
        {"levels.dat", "device", NOLEVELS},
    };
    for (const auto& c : casos) {
        compruebanoseleen(c[0], c[1], c[2]);
    }
}

TEST(Fallos, FicheroSinPermisoDeLectura)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop the superuser from reading";
    }
    compruebanoseleen("levels.dat", "no permission", NOLEVELS);
    compruebanoseleen("evgraph.dat", "no permission", NOEVGRAPH);
}

// An output that cannot even be opened is named in one line and the run never
// starts; one that fails while written (a full disk) is named when the run
// ends and the status says so: the loss is never silent.
TEST(Fallos, SalidasQueNoSePuedenEscribir)
{
    Carpeta dir;
    fs::create_directory(dir / "carpeta");
    const std::string carpeta = dir / "carpeta";
    for (const char* opcion : {"--trace", "--wav", "--record", "--shot"}) {
        const std::string valor = std::string(opcion) == "--shot" ? "5:" + carpeta : carpeta;
        bool corrio = false;
        static bool* marca = nullptr;
        marca = &corrio;
        Resultado r = corre({"--headless", opcion, valor}, [] {
            *marca = true;
            return 0;
        });
        EXPECT_EQ(r.estado, 73) << opcion;
        EXPECT_FALSE(corrio) << opcion << ": the run started";
        EXPECT_EQ(lineasde(r.errores).size(), 1u) << opcion << "\n" << r.errores;
        EXPECT_NE(r.errores.find(carpeta), std::string::npos) << opcion << "\n" << r.errores;
        EXPECT_EQ(r.salida, "") << opcion;
    }

    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    for (const char* opcion : {"--trace", "--wav", "--record", "--shot"}) {
        const std::string valor = std::string(opcion) == "--shot" ? "end:/dev/full" : "/dev/full";
        Resultado r = corre({"--headless", "--seed", "1", opcion, valor}, [] {
            // Enough of every output to overflow any buffer on the way.
            for (int i = 0; i < 20000; i++) {
                trace_event("x", ",\"relleno\":\"..............................................................\"");
                wait_ms(7);
            }
            return 0;
        });
        EXPECT_NE(r.estado, 0) << opcion;
        EXPECT_EQ(lineasde(r.errores).size(), 1u) << opcion << "\n" << r.errores;
        EXPECT_NE(r.errores.find("/dev/full"), std::string::npos) << opcion << "\n" << r.errores;
    }
}

// A script of a million lines is read whole, in memory that grows with the
// keys it holds and no more; a bad millionth line is named by its number; a
// line of a megabyte is refused by its number without being kept.
TEST(Fallos, GuionesEnormes)
{
    ConDatos d;
    // Space starts a game; the rest are keys the game reads and drops.
    std::string millon = "seed 5\n1 space\n";
    millon.reserve(12000000);
    for (long i = 2; i <= 1000000; i++) {
        millon += std::to_string(i) + " a\n";
    }
    escribefichero(d / "millon.keys", millon);
    escribefichero(d / "malo.keys", millon + "1000001 a #\n");
    escribefichero(d / "ancho.keys", "seed 5\n0 a\n" + std::string(1 << 20, 'b') + "\n5 a\n");
    escribefichero(d / "corto.keys", "seed 5\n1 a\n");

    Proceso corto = lanza(d.ruta(), {"--headless", "--keys", "corto.keys", "--until", "20000"}, {}, 120);
    ASSERT_TRUE(corto.acabo);
    EXPECT_EQ(corto.estado, 0) << corto.errores;

    Proceso largo = lanza(d.ruta(), {"--headless", "--keys", "millon.keys", "--until", "20000", "--trace", "t"}, {}, 120);
    ASSERT_TRUE(largo.acabo);
    EXPECT_EQ(largo.estado, 0) << largo.errores;
    EXPECT_EQ(largo.errores, "");
    EXPECT_NE(leefichero(d / "t"), "") << "the game did not run";
    // A million key lines are 13 bytes each once read (byte, stamp, end);
    // with the growth of the tables, well under 64 MB above a short script.
    std::printf("resident size: %ld kB with a short script, %ld kB with a million lines\n", corto.memoriakb,
                largo.memoriakb);
    EXPECT_LT(largo.memoriakb - corto.memoriakb, 64 * 1024)
        << largo.memoriakb << " kB against " << corto.memoriakb << " kB";

    Proceso malo = lanza(d.ruta(), {"--headless", "--keys", "malo.keys"}, {}, 120);
    ASSERT_TRUE(malo.acabo);
    EXPECT_EQ(malo.estado, 64);
    EXPECT_EQ(lineasde(malo.errores).size(), 1u) << malo.errores;
    EXPECT_NE(malo.errores.find("line 1000002:"), std::string::npos) << malo.errores;

    Proceso ancho = lanza(d.ruta(), {"--headless", "--keys", "ancho.keys"}, {}, 120);
    ASSERT_TRUE(ancho.acabo);
    EXPECT_EQ(ancho.estado, 64);
    EXPECT_EQ(lineasde(ancho.errores).size(), 1u) << ancho.errores;
    EXPECT_NE(ancho.errores.find("line 3:"), std::string::npos) << ancho.errores;
    EXPECT_LT(ancho.memoriakb - corto.memoriakb, 16 * 1024);
}
