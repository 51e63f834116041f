// The speaker: tones to the window's audio and to the WAV file, both on game time.
#include "platform/speaker.h"

#include <cstdio>

#include "platform/nucleo.h"
#include "platform/square_wave.h"
#include "platform/sdl/window.h"

namespace {

FILE* wav = nullptr;
Onda onda;
int64_t muestrasescritas = 0;
bool fallowav = false;

void escribe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void escribe32(uint8_t* p, uint32_t v)
{
    escribe16(p, static_cast<uint16_t>(v));
    escribe16(p + 2, static_cast<uint16_t>(v >> 16));
}

// The 44-byte header; the sizes are patched once the run is over.
void cabecera(uint8_t* c, int64_t muestras)
{
    int64_t datos = muestras * 2;
    // A run of more than thirteen hours outgrows the format's sizes; keep them at their maximum.
    uint32_t tamdatos = datos > 0xFFFFFFD3LL ? 0xFFFFFFD3u : static_cast<uint32_t>(datos);
    const char* marcas[] = {"RIFF", "WAVE", "fmt ", "data"};
    int donde[] = {0, 8, 12, 36};
    for (int i = 0; i < 4; i++) {
        for (int k = 0; k < 4; k++) {
            c[donde[i] + k] = static_cast<uint8_t>(marcas[i][k]);
        }
    }
    escribe32(c + 4, 36 + tamdatos);
    escribe32(c + 16, 16);
    escribe16(c + 20, 1);     // integer samples
    escribe16(c + 22, 1);     // mono
    escribe32(c + 24, MUESTRASPORSEGUNDO);
    escribe32(c + 28, MUESTRASPORSEGUNDO * 2);
    escribe16(c + 32, 2);
    escribe16(c + 34, 16);
    escribe32(c + 40, tamdatos);
}

// Writes the samples of the tone now sounding up to game time t.
void generahasta(int64_t t)
{
    if (wav == nullptr) {
        return;
    }
    int64_t hasta = muestradetiempo(t);
    uint8_t buf[8192];
    while (muestrasescritas < hasta) {
        int64_t n = hasta - muestrasescritas;
        if (n > static_cast<int64_t>(sizeof buf / 2)) {
            n = sizeof buf / 2;
        }
        for (int64_t i = 0; i < n; i++) {
            escribe16(buf + 2 * i, static_cast<uint16_t>(onda.muestra()));
        }
        if (fwrite(buf, 2, static_cast<size_t>(n), wav) != static_cast<size_t>(n)) {
            fallowav = true;
        }
        muestrasescritas += n;
    }
}

void cambia(uint32_t hz)
{
    generahasta(nucleo::tiempo);
    onda.cambia(hz);
    if (nucleo::modo != nucleo::Modo::sinventana) {
        ventana::tono(nucleo::tiempo, hz);
    }
}

}

namespace nucleo {

bool abreonda(const char* fichero)
{
    onda = Onda{};
    muestrasescritas = 0;
    fallowav = false;
    wav = fopen(fichero, "wb");
    if (wav == nullptr) {
        return false;
    }
    uint8_t c[44];
    cabecera(c, 0);
    fallowav = fwrite(c, 1, sizeof c, wav) != sizeof c;
    return true;
}

bool cierraonda()
{
    if (wav == nullptr) {
        onda = Onda{};
        return true;
    }
    generahasta(tiempo);
    uint8_t c[44];
    cabecera(c, muestrasescritas);
    if (fseek(wav, 0, SEEK_SET) != 0 || fwrite(c, 1, sizeof c, wav) != sizeof c) {
        fallowav = true;
    }
    bool bien = !fallowav && !ferror(wav);
    bien = fclose(wav) == 0 && bien;
    wav = nullptr;
    onda = Onda{};
    return bien;
}

}

void speaker_tone(uint16_t hz)
{
    cambia(hz);
}

void speaker_off()
{
    cambia(0);
}
