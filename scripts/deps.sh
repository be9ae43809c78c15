#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, if any is missing, then fetches and
# patches the sources of the libraries the tree builds itself (scripts/third_party.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake pkg-config
    libsdl2-dev libpixman-1-dev libfreetype-dev libfontconfig-dev
    libogg-dev libtheora-dev libstb-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libxrandr-dev
    dpkg-dev patch
    clang libclang-rt-14-dev
    fonts-dejavu-core fonts-liberation2
    libx11-dev libxcb1-dev x11proto-dev
    xvfb xauth xdotool imagemagick openbox fluxbox x11-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

scripts/third_party.sh
