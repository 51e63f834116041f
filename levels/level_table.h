// The level table: one record per level, the stage names.
#pragma once
#include <cstdint>

#include "game/well.h"

struct scrrec {
    uint8_t altura;
    uint8_t elevador;
    uint8_t freqelevador;
    uint8_t defectos;
    uint8_t freqdefectos;
    uint16_t lineas;
    int16_t velocidad;
    uint8_t fondo;
    uint8_t juego;
    uint8_t aceleracion;
    uint8_t pantalla[WELL_ROWS][WELL_COLUMNS];
};

constexpr int RECORD_COUNT = 152;
constexpr int NAME_COUNT = 51;
constexpr int NAME_LENGTH = 22;

extern scrrec scr[RECORD_COUNT];
extern char scrname[NAME_COUNT][NAME_LENGTH];

// Empties every preset screen (start-up step) and every name.
void empty_preset_screens();
// The ten settings of every record to their defaults.
void set_default_settings();
