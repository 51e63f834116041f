// The window's clock: an anchor that moves by every stretch the game was held.
#include "platform/ventana_reloj.h"

#include <mutex>
#include <time.h>

namespace ventana {

namespace {

// The audio thread reads the clock too.
std::mutex cerrojo;
int64_t ancla = 0;        // wall ns of game time 0, moved on by each hold
int64_t detenidodesde = 0;
uint8_t razones = 0;

}

int64_t ahorans()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void duermehastans(int64_t ns)
{
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    // Absolute, so a signal or a late wake-up never stretches the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
        if (ahorans() >= ns) {
            return;
        }
    }
}

void arrancareloj()
{
    std::lock_guard<std::mutex> g(cerrojo);
    ancla = ahorans();
    razones = 0;
}

int64_t relojns()
{
    std::lock_guard<std::mutex> g(cerrojo);
    return (razones != 0 ? detenidodesde : ahorans()) - ancla;
}

int64_t murodetiempo(int64_t ns)
{
    std::lock_guard<std::mutex> g(cerrojo);
    int64_t desplazado = razones != 0 ? ahorans() - detenidodesde : 0;
    return ancla + desplazado + ns;
}

void detienereloj(uint8_t razon)
{
    std::lock_guard<std::mutex> g(cerrojo);
    if (razones == 0) {
        detenidodesde = ahorans();
    }
    razones |= razon;
}

void sueltareloj(uint8_t razon)
{
    std::lock_guard<std::mutex> g(cerrojo);
    if ((razones & razon) == 0) {
        return;
    }
    razones &= static_cast<uint8_t>(~razon);
    if (razones == 0) {
        ancla += ahorans() - detenidodesde;
    }
}

uint8_t paradas()
{
    std::lock_guard<std::mutex> g(cerrojo);
    return razones;
}

}
