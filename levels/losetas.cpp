// PLACEHOLDER: to be replaced by its owner.
#include "levels/losetas.h"
bool leelosetas() { return false; }
uint8_t bitnada[NFONDOS][TAMIMAGEN]{};
uint8_t bitbrick[NLADRILLOS][TAMIMAGEN]{};
