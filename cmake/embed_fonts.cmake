# Writes the Hershey font files into a C++ source as raw strings, in the order of the game's font numbers 1, 2 and 4.
#
# Usage: cmake -DOUTPUT=file.cpp -DFONT_DIR=folder -P embed_fonts.cmake
set(text "// Generated from third_party/hershey at build time; do not edit.\n")
string(APPEND text "#include \"platform/fonts.h\"\n")
string(APPEND text "const char* const EMBEDDED_FONT_FILES[3] = {\n")
foreach(name rowmant.jhf rowmans.jhf gothgbt.jhf)
  file(READ ${FONT_DIR}/${name} data)
  string(APPEND text "R\"JHF(${data})JHF\",\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUTPUT} "${text}")
