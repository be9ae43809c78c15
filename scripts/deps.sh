#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, if any is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libsdl2-dev libpixman-1-dev libfreetype-dev libfontconfig-dev
    libvorbis-dev libogg-dev libtheora-dev libstb-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core fonts-liberation2
    xvfb xauth xdotool imagemagick openbox x11-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
