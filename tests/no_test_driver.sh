#!/bin/sh
# The shipped game holds no test driver: the executable given has none of the
# headless driver's symbols, nor any of the controls tests drive the kit with.
# Usage: no_test_driver.sh GAME_EXECUTABLE
set -u
game=$1
symbols=$(nm -C "$game") || { echo "cannot read the symbols of $game"; exit 1; }
# A stripped executable would pass whatever it holds.
echo "$symbols" | grep -q ' kit_init()$' || { echo "$game has no symbols to check"; exit 1; }
found=$(echo "$symbols" | grep -E 'headless|for_tests|hold_audio_start|set_first_sound_wait|audio_worker_set_off|synthesisers_sent_for|write_png_file|scan_code_for_key_name|instance_lock_path')
if [ -n "$found" ]; then
    echo "the game executable holds test controls:"
    echo "$found"
    exit 1
fi
echo "no test driver in $game"
