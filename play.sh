#!/usr/bin/env bash
# Sets up, builds and starts ゾルテカ from its game folder: only what the game
# needs is installed and built (./test.sh does the rest). Options go to the game,
# e.g. ./play.sh --scale 2
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --game -DZORUTEKA_TESTS=OFF -DZORUTEKA_BENCH=OFF
cd build/game
exec ./zoruteka "$@"
