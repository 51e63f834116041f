// PLACEHOLDER: to be replaced by its owner.
#include "platform/run.h"
bool modocomprobar() { return false; }
int ejecuta(int, char**, int (*juego)()) { return juego(); }
