#!/usr/bin/env bash
# Fixture: stage 50 cleared into the staff roll and back. The save has stages 1
# and 50 open; Up slides the strip to stage 50; the paddle player clears it; the
# staff roll runs out and the stage select comes back, where the progress is saved.
source "$(dirname "$0")/common.sh"
make_save "$work/save.pack" 15 1 50
start_game "${1:?output file}" "$work/save.pack"
wait_s 1.5
key Return
wait_s 0.5
key z
wait_s 2.5
mouse 300 300
hold Up 9.5              # 49 stages at 10 pixels a pass
wait_s 1
key z
wait_s 2
save_when_back 300       # stage 50, the staff roll, back on the stage select; saved
wait_s 1
finish
