#!/usr/bin/env bash
# Fixture: stage 1 lost to the failure banner. The save gives a stock of 2; the
# paddle player launches both balls and, told to miss, keeps the paddle away from
# them; the banner, and the stage select with a fresh stock, saved.
source "$(dirname "$0")/common.sh"
make_save "$work/save.pack" 2 1
export ZORUTEKA_AUTOPLAY_MISS=1
start_game "${1:?output file}" "$work/save.pack"
wait_for 0
key Return
wait_for 1 ready
aim 200
shoot
wait_for 3 ready
aim 300
key z
wait_for 7
save_when_back
finish
