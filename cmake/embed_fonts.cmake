# Writes the Hershey font files into a C++ source as raw strings, in the
# order of the game's font numbers 1, 2 and 4.
set(texto "// Generated from third_party/hershey at build time; do not edit.\n")
string(APPEND texto "extern const char* const fuentesjhf[3];\n")
string(APPEND texto "const char* const fuentesjhf[3] = {\n")
foreach(nombre rowmant.jhf rowmans.jhf gothgbt.jhf)
  file(READ ${FONT_DIR}/${nombre} datos)
  string(APPEND texto "R\"JHF(${datos})JHF\",\n")
endforeach()
string(APPEND texto "};\n")
file(WRITE ${OUTPUT} "${texto}")
