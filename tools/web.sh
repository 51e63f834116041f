#!/bin/sh
# Builds the browser page into build-web/pagina/ with Debian's emscripten;
# "tools/web.sh serve [PORT]" then serves it on http://127.0.0.1:PORT/ (8000).
set -e
cd "$(dirname "$0")/.."
. tools/packages.sh
prepara_paquetes cmake make emscripten python3
# The linker's JavaScript optimiser needs Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
if ! salida=$(emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release 2>&1); then
    echo "$salida"
    exit 1
fi
cmake --build build-web -j"$(nproc)" --target pagina
echo "the page is in build-web/pagina/"
if [ "$1" = serve ]; then
    puerto=${2:-8000}
    echo "serving it on http://127.0.0.1:$puerto/ (Ctrl+C stops)"
    exec python3 -m http.server "$puerto" --bind 127.0.0.1 --directory build-web/pagina
fi
