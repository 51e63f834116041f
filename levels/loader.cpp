// The loader: the tile file, the record defaults, then the statements of the level file.
#include "levels/loader.h"

#include <cstring>

#include "game/state.h"
#include "levels/readers.h"
#include "levels/tile_file.h"
#include "levels/level_table.h"
#include "platform/console.h"
#include "platform/textfile.h"

// A piece of a line: at most 89 characters and the terminating zero.
constexpr int TAMPIEZA = 90;
// Once this many errors are counted, a line that is no statement ends the
// reading instead of being reported.
constexpr int32_t MAXERRORES = 25;

constexpr int NCLAVES = 12;
// Tried in this order; the first whose letters begin the line decides.
constexpr const char* claves[NCLAVES] = {
    "aceleracion", "altura", "nombre", "elevador", "defectos", "lineas",
    "velocidad", "fondo", "zaldor", "tetris", "nivel", "pantalla",
};

static char pieza[TAMPIEZA];
// The piece without its leading blanks and tabs.
static const char* linea;
static int largo;
// 32 bits, so that no file, however long or faulty, wraps them.
static int32_t numlinea;
static int32_t errores;
static uint8_t nivelactual;
// The current value of the ten settings; a "nivel" line starts its record
// from them.
static scrrec actual;

// False when the data is exhausted.
static bool leelinea()
{
    int n = read_line_piece(pieza, TAMPIEZA);
    if (n <= 0) {
        return false;
    }
    if (n > TAMPIEZA - 1) {
        n = TAMPIEZA - 1;
    }
    numlinea++;
    // Only the end of the data stops a piece short of 89 characters without
    // its newline: that last line is read as if its editor had ended it.
    if (n < TAMPIEZA - 1 && pieza[n - 1] != '\n') {
        pieza[n++] = '\n';
    }
    pieza[n] = '\0';
    int i = 0;
    while (i < n && (pieza[i] == ' ' || pieza[i] == '\t')) {
        i++;
    }
    linea = pieza + i;
    largo = n - i;
    return true;
}

static bool soloretorno()
{
    return largo == 1 && linea[0] == '\n';
}

static bool acabaenretorno()
{
    return largo > 0 && linea[largo - 1] == '\n';
}

// Case is ignored for the letters A to Z only.
static bool empiezapor(const char* clave)
{
    int k = static_cast<int>(std::strlen(clave));
    if (largo < k) {
        return false;
    }
    for (int i = 0; i < k; i++) {
        char c = linea[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != clave[i]) {
            return false;
        }
    }
    return true;
}

static bool esespacio(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal reading from an offset as the C library's strtol does it. Digits
// beyond 32 bits stop growing the value but keep it beyond every range, so a
// huge number is out of range and never wraps into it.
static int64_t leenumero(int desde)
{
    int i = desde;
    while (i < largo && esespacio(linea[i])) {
        i++;
    }
    bool negativo = false;
    if (i < largo && (linea[i] == '+' || linea[i] == '-')) {
        negativo = linea[i] == '-';
        i++;
    }
    int64_t v = 0;
    while (i < largo && linea[i] >= '0' && linea[i] <= '9') {
        if (v <= INT32_MAX) {
            v = v * 10 + (linea[i] - '0');
        }
        i++;
    }
    return negativo ? -v : v;
}

static bool dentro(int64_t v, int64_t minimo, int64_t maximo)
{
    return v >= minimo && v <= maximo;
}

static void ponnombre()
{
    int n = largo > 7 ? largo - 7 : 0;
    if (n > NAME_LENGTH - 1) {
        console_print("Error linea %d: nombre de fase demasiado largo -nivel %d- (20 max.).\n",
                numlinea, nivelactual);
        errores++;
        return;
    }
    char* nombre = scrname[(nivelactual - 1) / 3];
    std::memcpy(nombre, linea + 7, static_cast<size_t>(n));
    nombre[n] = '\0';
}

static void empiezanivel(uint8_t v)
{
    nivelactual = v;
    scrrec& r = scr[v];
    // The preset screen is never inherited: only a block of its own gives one.
    r.altura = 0;
    r.elevador = actual.elevador;
    r.freqelevador = actual.freqelevador;
    r.defectos = actual.defectos;
    r.freqdefectos = actual.freqdefectos;
    r.lineas = actual.lineas;
    r.velocidad = actual.velocidad;
    r.fondo = actual.fondo;
    r.juego = actual.juego;
    r.aceleracion = actual.aceleracion;
}

// The rows of a screen block, as many as the current altura; false when the
// data ends inside it.
static bool leepantalla()
{
    uint8_t a = actual.altura;
    scrrec& r = scr[nivelactual];
    for (int fila = 20 - a; fila < 20; fila++) {
        do {
            if (!leelinea()) {
                r.altura = a;
                return false;
            }
        } while (soloretorno());
        for (int x = 0; x < 10; x++) {
            // A row whose text stops before ten characters is short, newline or not.
            char c = x < largo ? linea[x] : '\n';
            if (c == '\n') {
                console_print("Error linea %d: %dª linea de pantalla, inacabada -nivel %d-.\n",
                        numlinea, fila - (20 - a) + 1, nivelactual);
                errores++;
                for (; x < 10; x++) {
                    r.pantalla[fila][x] = 99;
                }
                break;
            }
            r.pantalla[fila][x] = c >= '0' && c <= '9' ? static_cast<uint8_t>(c - '0') : 99;
        }
    }
    r.altura = a;
    return true;
}

// One statement; false when the reading must end.
static bool run_program(int orden)
{
    scrrec& r = scr[nivelactual];
    int64_t v = 0;
    switch (orden) {
    case 0:
        v = leenumero(12);
        if (!dentro(v, 0, 100)) {
            console_print("Error linea %d: en valor de 'aceleración' -nivel %d- (0...100).\n",
                    numlinea, nivelactual);
            errores++;
        } else {
            r.aceleracion = actual.aceleracion = static_cast<uint8_t>(v);
        }
        break;
    case 1:
        v = leenumero(7);
        if (!dentro(v, 0, 20)) {
            console_print("Error: en valor de 'altura' -nivel %d- (0...20).\n", nivelactual);
            errores++;
        } else {
            r.altura = actual.altura = static_cast<uint8_t>(v);
        }
        break;
    case 2:
        ponnombre();
        break;
    case 3:
        v = leenumero(9);
        if (!dentro(v, 0, 200)) {
            console_print("Error linea %d: en valor de 'elevador' -nivel %d- (0 or 200).\n",
                    numlinea, nivelactual);
            errores++;
        } else {
            r.elevador = actual.elevador = v != 0 ? 1 : 255;
            r.freqelevador = actual.freqelevador = static_cast<uint8_t>(v);
        }
        break;
    case 4:
        v = leenumero(9);
        if (!dentro(v, 0, 200)) {
            console_print("Error linea %d: en valor de 'defectos' -nivel %d- (0 or 200).\n",
                    numlinea, nivelactual);
            errores++;
        } else {
            r.defectos = actual.defectos = v != 0 ? 1 : 255;
            r.freqdefectos = actual.freqdefectos = static_cast<uint8_t>(v);
        }
        break;
    case 5:
        v = leenumero(7);
        if (!dentro(v, 1, 60000)) {
            console_print("Error lineas %d: en valor de 'lineas' -nivel %d- (1...60000).\n",
                    numlinea, nivelactual);
            errores++;
        } else {
            r.lineas = actual.lineas = static_cast<uint16_t>(v);
        }
        break;
    case 6:
        v = leenumero(10);
        if (!dentro(v, 0, 100)) {
            console_print("Error linea %d: en valor de 'velocidad' -nivel %d- (0...100).\n",
                    numlinea, nivelactual);
            errores++;
        } else {
            // The file speaks 0 to 100; the game runs on 0 to 600.
            r.velocidad = actual.velocidad = static_cast<int16_t>(v * 6);
        }
        break;
    case 7:
        v = leenumero(6);
        if (!dentro(v, 0, 20)) {
            console_print("Error linea %d: en valor de 'fondo' -nivel %d- (0...20).\n",
                    numlinea, nivelactual);
            errores++;
        } else {
            r.fondo = actual.fondo = static_cast<uint8_t>(v);
        }
        break;
    case 8:
        r.juego = actual.juego = 1;
        break;
    case 9:
        r.juego = actual.juego = 255;
        break;
    case 10:
        v = leenumero(6);
        if (!dentro(v, 1, 150)) {
            console_print("Error linea %d: en valor de nivel (1...150).\n", numlinea);
            errores++;
        } else {
            empiezanivel(static_cast<uint8_t>(v));
        }
        break;
    default:
        return leepantalla();
    }
    return true;
}

int32_t read_open_level_file()
{
    numlinea = 0;
    errores = 0;
    nivelactual = 1;
    // Every record holds the defaults when the reading starts; entry 0 is
    // never written by the file.
    actual = scr[0];
    console_print("WAIT A MOMENT.......\n");
    while (leelinea()) {
        if (soloretorno() || (largo > 0 && linea[0] == '#')) {
            continue;
        }
        if (!acabaenretorno()) {
            console_print("Error linea %d: linea demasiado larga -nivel %d-.\n", numlinea, nivelactual);
            errores++;
            // The rest of the line comes next under the same number.
            numlinea--;
            continue;
        }
        int orden = 0;
        while (orden < NCLAVES && !empiezapor(claves[orden])) {
            orden++;
        }
        if (orden == NCLAVES) {
            if (empiezapor("fin") || errores >= MAXERRORES) {
                break;
            }
            console_print("Error linea %d: comando desconocido... -nivel %d-.\n", numlinea, nivelactual);
            errores++;
            continue;
        }
        if (!run_program(orden)) {
            break;
        }
    }
    lastlevel = static_cast<uint8_t>(nivelactual + 1);
    return errores;
}

int32_t cargador()
{
    if (!read_tile_file()) {
        return 1;
    }
    set_default_settings();
    if (!open_text_file("levels.dat")) {
        console_print("\nError: Fichero LEVELS.DAT no encontrado.\n");
        return 1;
    }
    int32_t n = read_open_level_file();
    close_text_file();
    return n;
}

int32_t load_from_memory(const uint8_t* losetas, size_t nlosetas,
                        const uint8_t* niveles, size_t nniveles)
{
    clear_tiles();
    open_text_bytes(losetas, nlosetas);
    read_open_tile_file();
    set_default_settings();
    open_text_bytes(niveles, nniveles);
    int32_t n = read_open_level_file();
    close_text_file();
    return n;
}
