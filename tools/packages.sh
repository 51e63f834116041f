# Sourced by ./play, ./test and tools/web.sh: installs what is missing with apt-get.
#
# Usage: install_packages PACKAGE...
install_packages() {
    missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" = 0 ]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
    elif command -v sudo >/dev/null 2>&1; then
        sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
    else
        echo "Missing packages. Install them with:"
        echo "  apt-get install -y$missing"
        exit 1
    fi
}

GAME_PACKAGES="cmake g++ make pkg-config libsdl2-dev libpng-dev nettle-dev libssl-dev"
# The score board server beside the game.
GAME_PACKAGES="$GAME_PACKAGES libcpp-httplib-dev libsqlite3-dev libpqxx-dev nlohmann-json3-dev zlib1g-dev libbrotli-dev"
