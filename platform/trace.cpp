// The event trace: one JSON object a line, stamped with game time.
#include "platform/trace.h"

#include <cinttypes>
#include <cstdio>

#include "platform/nucleo.h"

namespace {

FILE* traza_ = nullptr;

}

namespace nucleo {

bool abretraza(const char* fichero)
{
    traza_ = fopen(fichero, "wb");
    if (traza_ == nullptr) {
        return false;
    }
    // Long runs write many events; a large buffer keeps that off the clock.
    setvbuf(traza_, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool cierratraza()
{
    if (traza_ == nullptr) {
        return true;
    }
    bool bien = !ferror(traza_);
    bien = fclose(traza_) == 0 && bien;
    traza_ = nullptr;
    return bien;
}

}

bool tracing()
{
    return traza_ != nullptr;
}

void trace_event(const char* ev, const char* campos)
{
    if (traza_ == nullptr) {
        return;
    }
    fprintf(traza_, "{\"t\":%" PRId64 ",\"ev\":\"%s\"%s}\n", nucleo::tiempo, ev, campos);
}
