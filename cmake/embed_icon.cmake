# Writes the window's icon, a PNG file, into a C++ source as an array of bytes.
#
# Usage: cmake -DINPUT=icon.png -DOUTPUT=file.cpp -P embed_icon.cmake
file(READ ${INPUT} data HEX)
string(LENGTH "${data}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${data}")
# Sixteen bytes a line keep the file readable in a diff.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
set(text "// Generated from the build's 64x64 icon at build time; do not edit.\n")
string(APPEND text "#include \"platform/sdl/window_icon.h\"\n")
string(APPEND text "const unsigned char WINDOW_ICON_PNG[] = {\n${bytes}\n};\n")
string(APPEND text "const unsigned WINDOW_ICON_PNG_SIZE = ${size};\n")
file(WRITE ${OUTPUT} "${text}")
