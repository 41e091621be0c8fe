#!/usr/bin/env bash
# Fixture: stage 50 cleared into the staff roll and back. The save has stages 1
# and 50 open; Up slides the strip to stage 50; the paddle player clears it; the
# staff roll runs out and the stage select comes back, where the progress is saved.
source "$(dirname "$0")/common.sh"
make_save "$work/save.pack" 15 1 50
start_game "${1:?output file}" "$work/save.pack"
wait_for 0
key Return
wait_for 1 ready
aim 200
shoot
wait_for 3 ready
xdotool keydown Up       # the strip to stage 50
for _ in $(seq 1200); do [ "$(field 5)" = -5120 ] && break; sleep 0.05; done
xdotool keyup Up
aim 300
key z
wait_for 7
wait_for 100             # cleared: the staff roll
save_when_back           # and back on the stage select; saved
finish
