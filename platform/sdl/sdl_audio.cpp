// The speaker through the audio device: tone changes queued on game time and
// played from the shared square-wave generator.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include "platform/sdl/quiet_stderr.h"
#include "platform/square_wave.h"
#include "platform/held_clock.h"

namespace ventana {

namespace {

struct Cambio {
    int64_t muestra;
    uint32_t hz;
};

// A second of 1 ms tones; more only queues up when the device has stalled.
constexpr int CAPACIDAD = 1024;
Cambio cola[CAPACIDAD];
int primero = 0;
int cuantos = 0;

Onda onda;
int64_t posicion = 0;
bool enhora = false;      // posicion has been set from the clock

// The few samples at the edges of silence fade, so the device never clicks.
constexpr int RAMPA = 32;
int ganancia = 0;
int16_t nivel = 0;        // the last level sounded, held while fading out

// A drift or stall beyond this is caught up at once; less is eased away.
constexpr int64_t DESVIOMAXIMO = 1764;    // 40 ms

SDL_AudioDeviceID dispositivo = 0;

void aplicaprimero()
{
    onda.cambia(cola[primero].hz);
    primero = (primero + 1) % CAPACIDAD;
    cuantos--;
}

void llamada(void*, Uint8* flujo, int bytes)
{
    int64_t objetivo = relojns() * 441 / 10000000 - RETRASO;
    uint8_t p = paradas();
    Marcha m = Marcha::sigue;
    if ((p & (PARADAPAUSA | PARADAFOCO)) != 0) {
        m = Marcha::callada;
    } else if (p != 0) {
        m = Marcha::retenida;
    }
    mezcla(reinterpret_cast<int16_t*>(flujo), bytes / 2, objetivo, m);
}

}

void reiniciamezcla()
{
    primero = 0;
    cuantos = 0;
    onda = Onda{};
    posicion = 0;
    enhora = false;
    ganancia = 0;
    nivel = 0;
}

void anotacambio(int64_t muestra, uint32_t hz)
{
    if (cuantos == CAPACIDAD) {
        aplicaprimero();
    }
    cola[(primero + cuantos) % CAPACIDAD] = Cambio{muestra, hz};
    cuantos++;
}

void mezcla(int16_t* salida, int n, int64_t objetivo, Marcha marcha)
{
    if (marcha == Marcha::sigue) {
        int64_t desvio = objetivo - posicion;
        if (!enhora || desvio > DESVIOMAXIMO || desvio < -DESVIOMAXIMO) {
            posicion = objetivo;
            enhora = true;
        } else {
            // Buffers are asked for in bursts; easing keeps that jitter out of the timing.
            posicion += desvio / 8;
        }
    }
    for (int i = 0; i < n; i++) {
        int16_t s = 0;
        if (marcha == Marcha::sigue) {
            while (cuantos > 0 && cola[primero].muestra <= posicion + i) {
                aplicaprimero();
            }
        }
        if (marcha != Marcha::callada) {
            s = onda.muestra();
        }
        if (s != 0) {
            nivel = s;
            if (ganancia < RAMPA) {
                ganancia++;
            }
        } else if (ganancia > 0) {
            ganancia--;
        }
        // Half the generator's level: a square wave is loud.
        salida[i] = static_cast<int16_t>(nivel * ganancia / RAMPA / 2);
    }
    if (marcha == Marcha::sigue) {
        posicion += n;
    }
}

int64_t posicionmezcla()
{
    return posicion;
}

bool abresonido()
{
    reiniciamezcla();
    Callado callado;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec quiero{};
    quiero.freq = MUESTRASPORSEGUNDO;
    quiero.format = AUDIO_S16SYS;
    quiero.channels = 1;
    quiero.samples = 512;
    quiero.callback = llamada;
    SDL_AudioSpec tengo;
    // SDL converts to whatever the device takes; the generator stays at 44100.
    dispositivo = SDL_OpenAudioDevice(nullptr, 0, &quiero, &tengo, 0);
    if (dispositivo == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(dispositivo, 0);
    return true;
}

void cierrasonido()
{
    if (dispositivo != 0) {
        SDL_CloseAudioDevice(dispositivo);
        dispositivo = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void tonoensonido(int64_t t, uint32_t hz)
{
    if (dispositivo == 0) {
        return;
    }
    SDL_LockAudioDevice(dispositivo);
    anotacambio(muestradetiempo(t), hz);
    SDL_UnlockAudioDevice(dispositivo);
}

}
