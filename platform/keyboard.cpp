// The key queue: script bytes by their stamps, or the window's keys, and the recording of what the game read.
#include "platform/keyboard.h"

#include <array>
#include <string>

#include "platform/nucleo.h"
#include "platform/harness/pilot.h"
#include "platform/harness/run.h"
#include "platform/sdl/window.h"

namespace {

using nucleo::Modo;

// Headless and replay: the whole script, read in order.
KeyScript guion;
size_t leido = 0;   // next unread byte
size_t linea = 0;   // the script line that byte belongs to

// Live play: the window's keyboard buffer, as the machine's keyboard had it.
constexpr int PULSACIONESMAXIMAS = 15;
struct Tecla {
    int64_t sello;
    uint8_t byte;
    bool inicio;    // the first byte of a press
};
std::array<Tecla, 64> cola;
size_t primera = 0;
size_t cuantas = 0;
int pulsaciones = 0;       // presses whose first byte is unread
bool faltascan = false;    // the window gave a 0 and its scan code is still to come
bool descartando = false;  // the press being taken did not fit

// The recording: lines of keys sharing a stamp; an extended key is written by
// its name when its two bytes are read at the same stamp.
FILE* grabacion = nullptr;
int64_t sellolinea = -1;
int teclasenlinea = 0;
bool ceropendiente = false;
int64_t sellocero = 0;

// Long runs of one stamp are split, so no recorded line nears the script's limit.
constexpr int TECLASPORLINEA = 1000;

void escribetoken(int64_t sello, const char* token)
{
    if (sello != sellolinea || teclasenlinea >= TECLASPORLINEA) {
        if (sellolinea >= 0) {
            fputc('\n', grabacion);
        }
        fprintf(grabacion, "%lld", static_cast<long long>(sello));
        sellolinea = sello;
        teclasenlinea = 0;
    }
    fprintf(grabacion, " %s", token);
    teclasenlinea++;
}

void graba(int64_t sello, uint8_t b)
{
    if (grabacion == nullptr) {
        return;
    }
    if (ceropendiente) {
        ceropendiente = false;
        const char* nombre = script_name_of_extended(b);
        if (sello == sellocero && nombre != nullptr) {
            escribetoken(sello, nombre);
            return;
        }
        escribetoken(sellocero, "0x00");
    }
    if (b == 0) {
        ceropendiente = true;
        sellocero = sello;
        return;
    }
    escribetoken(sello, script_name_of_byte(b).c_str());
}

// The in-process bot of a scripted run, asked only once the script is spent.
Piloto piloto = nullptr;
// The last game time at which the key-waiting test answered no: a byte
// queued later must not carry that stamp, or a replay would see it sooner.
int64_t negadoen = -1;

bool hayenguion()
{
    return leido < guion.bytes.size();
}

void preguntapiloto(bool bloquea)
{
    if (piloto != nullptr && !hayenguion()) {
        piloto(bloquea);
    }
}

int64_t sellodeguion()
{
    return guion.stamps[linea];
}

uint8_t tomadeguion()
{
    uint8_t b = guion.bytes[leido];
    leido++;
    if (leido >= guion.line_ends[linea] && linea + 1 < guion.line_ends.size()) {
        linea++;
    }
    return b;
}

void meteencola(uint8_t b, bool inicio)
{
    cola[(primera + cuantas) % cola.size()] = Tecla{nucleo::tiempo, b, inicio};
    cuantas++;
}

}

namespace nucleo {

void reiniciateclado(KeyScript&& g)
{
    guion = std::move(g);
    leido = 0;
    linea = 0;
    primera = 0;
    cuantas = 0;
    pulsaciones = 0;
    faltascan = false;
    descartando = false;
    negadoen = -1;
}

void recogeteclasventana()
{
    uint8_t buf[32];
    int n;
    do {
        n = ventana::recogeteclas(buf, static_cast<int>(sizeof buf));
        for (int i = 0; i < n; i++) {
            if (faltascan) {
                faltascan = false;
                if (!descartando) {
                    meteencola(buf[i], false);
                }
                continue;
            }
            // A full buffer drops the new press, both bytes of an extended one.
            descartando = pulsaciones >= PULSACIONESMAXIMAS;
            if (!descartando) {
                meteencola(buf[i], true);
                pulsaciones++;
            }
            faltascan = buf[i] == 0;
        }
    } while (n == static_cast<int>(sizeof buf));
}

bool abregrabacion(const char* fichero, uint16_t semilla)
{
    grabacion = fopen(fichero, "wb");
    if (grabacion == nullptr) {
        return false;
    }
    sellolinea = -1;
    teclasenlinea = 0;
    ceropendiente = false;
    fprintf(grabacion, "seed %u\n", static_cast<unsigned>(semilla));
    return true;
}

bool cierragrabacion()
{
    if (grabacion == nullptr) {
        return true;
    }
    if (ceropendiente) {
        ceropendiente = false;
        escribetoken(sellocero, "0x00");
    }
    if (sellolinea >= 0) {
        fputc('\n', grabacion);
    }
    // A run stopped by its time limit may have been waiting for the next
    // byte of its script. Without it a replay would find its script spent
    // and stop at once, not at the limit: its sound and last pictures would
    // end sooner. Kept after a comment; a replay with the same limit stops
    // before reading it, as the run did.
    if (hayenguion()) {
        fprintf(grabacion, "# not read: the run stopped first\n%lld %s\n", static_cast<long long>(sellodeguion()),
                script_name_of_byte(guion.bytes[leido]).c_str());
    }
    bool bien = !ferror(grabacion);
    bien = fclose(grabacion) == 0 && bien;
    grabacion = nullptr;
    return bien;
}

}

void ponpiloto(Piloto p)
{
    piloto = p;
}

void metetecla(uint8_t b)
{
    int64_t sello = nucleo::tiempo;
    if (negadoen >= sello) {
        sello = negadoen + 1;
    }
    if (!guion.stamps.empty() && guion.stamps.back() > sello) {
        sello = guion.stamps.back();
    }
    guion.bytes.push_back(b);
    guion.stamps.push_back(sello);
    guion.line_ends.push_back(static_cast<uint32_t>(guion.bytes.size()));
    nucleo::alargalimite(sello);
    // The read position may have stopped on the last line when the script ran dry.
    while (linea + 1 < guion.line_ends.size() && leido >= guion.line_ends[linea]) {
        linea++;
    }
}

bool key_waiting()
{
    if (nucleo::modo == Modo::ventana) {
        return cuantas > 0;
    }
    preguntapiloto(false);
    const bool hay = hayenguion() && sellodeguion() <= nucleo::tiempo;
    if (!hay) {
        negadoen = nucleo::tiempo;
    }
    return hay;
}

uint8_t read_key()
{
    using namespace nucleo;
    int64_t sello;
    uint8_t b;
    if (modo == Modo::ventana) {
        while (cuantas == 0) {
            ventana::esperaevento();
            avanzahasta(ventana::reloj());
            recogeteclasventana();
        }
        const Tecla& t = cola[primera];
        primera = (primera + 1) % cola.size();
        cuantas--;
        if (t.inicio) {
            pulsaciones--;
        }
        sello = t.sello;
        b = t.byte;
    } else {
        preguntapiloto(true);
        if (!hayenguion()) {
            // Nothing left to read: the script is over, and so is the run.
            throw RunEnd{0};
        }
        sello = sellodeguion();
        if (sello > tiempo || sello >= limite) {
            if (modo == Modo::repeticion) {
                ventana::duermehasta(sello < limite ? sello : limite);
            }
            avanzahasta(sello > tiempo ? sello : tiempo);
        }
        b = tomadeguion();
    }
    graba(sello, b);
    return b;
}

void discard_keys()
{
    while (key_waiting()) {
        read_key();
    }
}
