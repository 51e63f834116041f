// PLACEHOLDER: to be replaced by its owner.
#include "platform/ventana.h"
#include "platform/run.h"
namespace ventana {
bool abre() { return false; }
void cierra() {}
int64_t reloj() { return 0; }
void duermehasta(int64_t) {}
void esperaevento() {}
int recogeteclas(uint8_t*, int) { return 0; }
void ignorateclas(bool) {}
void refresca() {}
void tono(int64_t, uint32_t) {}
}
