#!/usr/bin/env bash
# Fixture: the editor. Two rows painted, the speed raised, the paddle widened and
# narrowed, the stage saved, back to the stage select, test play of the saved
# stage (the paddle player clears it), back again, the progress saved.
source "$(dirname "$0")/common.sh"
make_save "$work/save.pack" 15 1
start_game "${1:?output file}" "$work/save.pack"
wait_for 0
key Return
wait_for 1 ready
aim 200
shoot
wait_for 3 ready
aim 400             # the editor target
key z
wait_for 4
# Plain blocks (code 0) along row 4, columns 3 to 12.
click 460 35
mouse 87 112; wait_s 0.3; mouse_down
for x in $(seq 87 10 312); do mouse "$x" 112; wait_s 0.1; done
mouse_up
# Soft blocks (code 20: palette row 2, column 6) along row 6 with the overwrite tool.
click 610 85
click 590 337
mouse 112 162; wait_s 0.3; mouse_down
for x in $(seq 112 10 287); do mouse "$x" 162; wait_s 0.1; done
mouse_up
wait_s 0.3
click 12 87; wait_s 0.5   # speed up
click 12 87; wait_s 0.5   # and again
mouse 562 462; wait_s 0.2; mouse_down; wait_s 0.6; mouse_up   # wider
mouse 612 462; wait_s 0.2; mouse_down; wait_s 0.15; mouse_up  # a little narrower
wait_s 0.5
click 475 437            # save
close_box セーブ
click 100 12             # back to the stage select
wait_for 3 ready
aim 230                  # the test play target
key z
wait_for 101
save_when_back           # test play cleared by the paddle player; the progress saved
finish
