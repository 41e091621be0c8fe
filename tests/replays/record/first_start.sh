#!/usr/bin/env bash
# Fixture: a first start (no save file): the two boxes, the opening skipped, the
# title, the stage select, stage 1 played by the paddle player and cleared, saved.
source "$(dirname "$0")/common.sh"
start_game "${1:?output file}"
close_box エラー
close_box 初期化
wait_for 0
key Return          # skip the opening
wait_for 1 ready
aim 200             # the title's stage select target
shoot
wait_for 3 ready
aim 300             # the frame, stage 1 centred
key z
wait_for 7
save_when_back      # stage 1 cleared by the paddle player; saved
finish
