#!/bin/sh
# Builds the browser page and the level editor into build-web/page/ with Debian's emscripten, and serves it if asked.
#
# "tools/web.sh serve [PORT]" then serves it on http://127.0.0.1:PORT/ (8000).
set -e
cd "$(dirname "$0")/.."
. tools/packages.sh
install_packages cmake make emscripten nodejs python3 netpbm
# The linker's JavaScript optimiser needs Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
if ! output=$(emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release 2>&1); then
    echo "$output"
    exit 1
fi
cmake --build build-web -j"$(nproc)" --target page
echo "the page is in build-web/page/, the level editor is editor.html beside it"
if [ "$1" = serve ]; then
    port=${2:-8000}
    echo "serving it on http://127.0.0.1:$port/, the level editor on http://127.0.0.1:$port/editor.html (Ctrl+C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/page
fi
