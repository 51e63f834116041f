// The data files read from any source of text: the files, or bytes held in memory.
// The memory source keeps the files' text rules, for the checks and the fuzzers.
#pragma once
#include <cstddef>
#include <cstdint>

// A reader of line pieces with the semantics of leepieza (platform/textfile.h).
using lectorpiezas = int (*)(char* buf, int tam);
// A reader of bytes with the semantics of leebloque.
using lectorbloques = int (*)(uint8_t* buf, int n);

// Bytes held in memory read as a text file: carriage returns dropped, 0x1A
// ends the data. One buffer at a time; it must outlive the reading.
void abretextomemoria(const uint8_t* datos, size_t largo);
int leepiezamemoria(char* buf, int tam);
int leebloquememoria(uint8_t* buf, int n);

// The tiles from an open source: 32 records of 102 bytes; what the data does
// not reach is left as it was (zero after vacialosetas).
void vacialosetas();
void leelosetasde(lectorbloques lee);

// The statements of an open level file into the level table: the progress
// line, the messages, lastlevel. Every record must hold the defaults
// (ponvaloresdefecto) when it starts. Returns the error count.
int32_t leeniveles(lectorpiezas lee);

// The whole loader over two buffers, as if both files were there.
int32_t cargadormemoria(const uint8_t* losetas, size_t nlosetas,
                        const uint8_t* niveles, size_t nniveles);
