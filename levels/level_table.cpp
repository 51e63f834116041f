// The level table: the settings of every level, its preset screen, the stage names.
#include "levels/level_table.h"

#include <cstring>

scrrec scr[RECORD_COUNT];
char scrname[NAME_COUNT][NAME_LENGTH];

void empty_preset_screens()
{
    for (scrrec& r : scr) {
        std::memset(r.pantalla, EMPTY, sizeof r.pantalla);
    }
    std::memset(scrname, 0, sizeof scrname);
}

void set_default_settings()
{
    for (scrrec& r : scr) {
        r.altura = 0;
        r.elevador = 255;
        r.freqelevador = 0;
        r.defectos = 255;
        r.freqdefectos = 0;
        r.lineas = 5;
        r.velocidad = 0;
        r.fondo = 0;
        r.juego = 1;
        r.aceleracion = 10;
    }
}
