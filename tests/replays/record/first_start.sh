#!/usr/bin/env bash
# Fixture: a first start (no save file): the two boxes, the opening skipped, the
# title, the stage select, stage 1 played by the paddle player and cleared, saved.
source "$(dirname "$0")/common.sh"
start_game "${1:?output file}"
close_box エラー
close_box 初期化
wait_s 1.5
key Return          # skip the opening
wait_s 0.5
key z               # title: the shot climbs from the paddle at x 200 to the stage select target
wait_s 2.5
mouse 300 300       # the paddle under the frame, stage 1 centred
wait_s 0.8
key z
wait_s 2
save_when_back      # stage 1, played by the paddle player and cleared; then saved
wait_s 1
finish
