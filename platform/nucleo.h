// The run's shared state behind the platform headers: the backend, game time and the outputs.
// Only platform/ includes this.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/harness/key_script.h"

namespace nucleo {

enum class Modo : uint8_t {
    sinventana,    // --headless or --check: game time only, no window, no sleeping
    ventana,       // live play in the window
    repeticion,    // the window replays a key script
};

constexpr int64_t SINLIMITE = INT64_MAX;

// clock.cpp
extern Modo modo;
extern int64_t tiempo;      // game time in ms
extern int64_t limite;      // game time at which the run stops, SINLIMITE for none
// A headless run stops this long after its script's last byte.
constexpr int64_t INACTIVIDAD = 600000;
// hasta: the --until limit, or SINLIMITE. Bytes a pilot feeds later move a
// headless run's limit on, as a script that held them would have, never past hasta.
void reiniciareloj(Modo m, int64_t tope, int64_t hasta);
void alargalimite(int64_t ultimosello);
// Moves game time forward to t: pending shots before t are taken first. A
// time at or past the limit stops the run there (throws RunEnd{0}).
void avanzahasta(int64_t t);

// keyboard.cpp
// The script whose bytes are fed (headless and replay); live play reads the window.
void reiniciateclado(KeyScript&& g);
// The recording of every byte handed to the game; false when it cannot be written.
bool abregrabacion(const char* fichero, uint16_t semilla);
bool cierragrabacion();
// Live play: takes the keys typed in the window, stamped with the current game time.
void recogeteclasventana();

// random.cpp
// The seed seed_random_for_run() gives this run.
void ponsemilla(uint16_t s);

// speaker.cpp
bool abreonda(const char* fichero);
// Writes the samples up to the current game time and patches the header.
bool cierraonda();

// trace.cpp
bool abretraza(const char* fichero);
bool cierratraza();

// fotos.cpp
constexpr int64_t FOTOALFINAL = -1;   // end:FILE
void reiniciafotos();
// Creates the file now, so an unwritable name fails before the run.
bool anadefoto(int64_t ms, const char* fichero);
// Takes every pending shot whose time is below t from the shown page.
void tomafotos(int64_t t);
// The run is over: every shot still pending shows the final picture. False
// when one could not be written (the message has been printed).
bool cierrafotos();

// sesion.cpp
void reiniciasesion();
// Closes the window if the run left it open.
void terminasesion();
// Counts the changes of the shown picture, for the window to know when to present.
uint32_t cambiospantalla();

}
