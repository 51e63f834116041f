// The window's clock: an anchor that moves by every stretch the game was held.
#include "platform/held_clock.h"

#include <atomic>
#include <time.h>

namespace ventana {

namespace {

// Only the game's thread writes; the audio thread reads. It reads the reasons
// first: while any holds the clock it leaves game time alone, and the anchor
// is moved before the last reason is cleared, so it never sees a stale anchor
// with the clock running.
std::atomic<int64_t> ancla{0};          // wall ns of game time 0, moved on by each hold
std::atomic<int64_t> detenidodesde{0};
std::atomic<uint8_t> razones{0};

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
    razones.store(0);
    ancla.store(ahorans());
}

int64_t relojns()
{
    uint8_t r = razones.load(std::memory_order_acquire);
    int64_t a = ancla.load(std::memory_order_acquire);
    return (r != 0 ? detenidodesde.load(std::memory_order_relaxed) : ahorans()) - a;
}

int64_t murodetiempo(int64_t ns)
{
    int64_t desplazado = razones.load() != 0 ? ahorans() - detenidodesde.load() : 0;
    return ancla.load() + desplazado + ns;
}

void detienereloj(uint8_t razon)
{
    uint8_t r = razones.load();
    if (r == 0) {
        detenidodesde.store(ahorans());
    }
    razones.store(static_cast<uint8_t>(r | razon), std::memory_order_release);
}

void sueltareloj(uint8_t razon)
{
    uint8_t r = razones.load();
    if ((r & razon) == 0) {
        return;
    }
    r &= static_cast<uint8_t>(~razon);
    if (r == 0) {
        ancla.store(ancla.load() + ahorans() - detenidodesde.load(), std::memory_order_release);
    }
    razones.store(r, std::memory_order_release);
}

uint8_t paradas()
{
    return razones.load(std::memory_order_acquire);
}

}
