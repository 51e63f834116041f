// PLACEHOLDER: to be replaced by its owner.
#include "game/zaldor.h"
int zaldorprincipal() { return 0; }
