// PLACEHOLDER: to be replaced by its owner.
#include "levels/tabla.h"
void vaciapantallas() {}
void ponvaloresdefecto() {}
scrrec scr[NREGISTROS]{};
char scrname[NNOMBRES][LARGONOMBRE]{};
