#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine and builds into build/ (the game
# folder is build/game).
# Usage: ./setup.sh [--game] [extra cmake options]
#   --game  only what the game and its content need: the game's packages, and of
#           the build only the game and its game folder (./play.sh)
#   without it, also the tests', the tools' and the package's needs, and the whole
#           build (./test.sh)
set -euo pipefail
cd "$(dirname "$0")"

only_game=0
if [ "${1-}" = --game ]; then
  only_game=1
  shift
fi

# The game, and the programs that draw its pictures, synthesise its sounds, write
# its music and compile its stages at build time (cairo and pango draw the pictures;
# DejaVu is their Latin typeface).
GAME_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libpng-dev zlib1g-dev
  libfontconfig-dev fontconfig fonts-ipafont-gothic fonts-dejavu-core timgm6mb-soundfont
  libfluidsynth-dev libasound2-dev
  libcairo2-dev libpango1.0-dev
)
# The tests, the benchmarks, the performance command and the Debian package.
TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev
  xvfb xauth xfonts-base
  libx11-dev libxtst-dev xdotool x11-utils python3
  dpkg-dev file lintian
  clang libclang-rt-14-dev
)
# xfonts-base: message boxes on an X server with no fonts of its own (a bare virtual display).
# libx11-dev, libxtst-dev: the window's test reads the real window back and presses
# mouse buttons; xdotool, python3: tools/perf/measure.sh plays the real game.
# x11-utils (xwininfo): the fixture recording scripts and tools/soundcheck find the boxes.
# dpkg-dev, file: the Debian package (cpack -G DEB) finds the libraries the game needs;
# lintian: the package test checks it as Debian would.
# clang, libclang-rt-14-dev: the fuzz targets (fuzz/build.sh), libFuzzer's runtime.

packages=("${GAME_PACKAGES[@]}")
[ "$only_game" = 1 ] || packages+=("${TEST_PACKAGES[@]}")

missing=()
for p in "${packages[@]}"; do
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
if [ "$only_game" = 1 ]; then
  cmake --build build -j"$(nproc)" --target game_folder
else
  cmake --build build -j"$(nproc)"
fi
