# Sourced by ./play and ./test: installs what is missing with apt-get.
# Usage: prepara_paquetes PACKAGE...
prepara_paquetes() {
    faltan=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan="$faltan $p"
    done
    [ -z "$faltan" ] && return 0
    if [ "$(id -u)" = 0 ]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $faltan
    elif command -v sudo >/dev/null 2>&1; then
        sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $faltan
    else
        echo "Missing packages. Install them with:"
        echo "  apt-get install -y$faltan"
        exit 1
    fi
}

PAQUETES_JUEGO="cmake g++ make pkg-config libsdl2-dev libpng-dev"
