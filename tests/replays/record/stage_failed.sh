#!/usr/bin/env bash
# Fixture: stage 1 lost to the failure banner. The save gives a stock of 2; the
# paddle waits at the far right while both balls fall, then the banner and the
# stage select with a fresh stock, which is saved.
source "$(dirname "$0")/common.sh"
AUTOPLAY=0
make_save "$work/save.pack" 2 1
start_game "${1:?output file}" "$work/save.pack"
wait_s 1.5
key Return
wait_s 0.5
key z
wait_s 2.5
mouse 300 300
wait_s 0.8
key z
wait_s 2
mouse 420 300       # the play paddle to the far right
for _ in 1 2 3 4 5 6; do
  key z             # a ball from the far right, up and to the left
  wait_s 4
done
save_when_back      # the failure banner, its sound, back to the stage select; saved
wait_s 1
finish
