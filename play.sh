#!/usr/bin/env bash
# Sets up, builds and starts ゾルテカ from its game folder.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh -DZORUTEKA_TESTS=OFF -DZORUTEKA_BENCH=OFF
cd build/game
exec ./zoruteka
