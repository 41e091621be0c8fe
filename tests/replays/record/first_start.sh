#!/usr/bin/env bash
# Fixture: a first start (no save file, and no box about it), the opening skipped,
# the title, the stage select, stage 1 played by the paddle player and cleared, saved.
source "$(dirname "$0")/common.sh"
start_game "${1:?output file}"
to_stage_select
start_centred_stage # stage 1
save_when_back      # stage 1 cleared by the paddle player; saved
finish
