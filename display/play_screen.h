// The play screen: frames and labels, the status painters, the speed gauge.
#pragma once
#include <cstdint>

void pantalla1();
void pintascore();
void pintabonus();
void pintalines();
void pintalinestogo();
void pintaround();
void pintalevel();
void pintaheight();
void pintaautolift();
void pintaautofaulties();
void pintaspeed();
void pintafaulties(int8_t colour);
void pintanumeros();
