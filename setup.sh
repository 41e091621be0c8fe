#!/usr/bin/env bash
# Installs what the game needs on a Debian 12 machine (only what is missing) and
# builds it into build/ (the game folder is build/game).
# Usage: ./setup.sh [extra cmake options]
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libpng-dev zlib1g-dev
  libfontconfig-dev fontconfig fonts-ipafont-gothic fonts-dejavu-core timgm6mb-soundfont
  libfluidsynth-dev libasound2-dev
  libgtest-dev libbenchmark-dev
  libcairo2-dev libpango1.0-dev
  xvfb xauth xfonts-base
  libx11-dev libxtst-dev xdotool python3
  dpkg-dev file
)
# xfonts-base: message boxes on an X server with no fonts of its own (a bare virtual display).
# libx11-dev, libxtst-dev: the window's test reads the real window back and presses
# mouse buttons; xdotool, python3: tools/perf/measure.sh plays the real game.
# dpkg-dev, file: the Debian package (cpack -G DEB) finds the libraries the game needs.

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > build.log 2>&1 || { cat build.log; exit 1; }
cmake --build build -j"$(nproc)"
