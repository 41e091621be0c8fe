#!/bin/bash
# Keys by their label with the real window: under a French (AZERTY) layout the key
# labelled Z (where a US keyboard has W) fires the title's menu shot, and the key
# labelled W (the US Z's place) does not.
# Usage: tests/keys_layout_test.sh [build dir]
BUILD="${1:-${BUILD:-build}}"
BUILD="$(cd "$BUILD" && pwd)"
export BUILD
source "$(dirname "$0")/replays/record/common.sh"

# A busy machine may take longer than the recording scripts wait for the window.
eval "$(declare -f start_game | sed 's/seq 50/seq 600/')"

setxkbmap -display "$DISPLAY" fr
make_save "$work/save.pack" 15 1
start_game "$work/layout.zrp" "$work/save.pack"
wait_for 0
key Return
wait_for 1 ready
aim 300 # under no target: the shot flies off the top
fired_by() {
  xdotool key --delay 60 "$1"
  for _ in $(seq 20); do [ "$(field 4)" = 1 ] && return 0; sleep 0.05; done
  return 1
}
status=0
if fired_by w; then echo "FAIL: the key labelled W fired" >&2; status=1; fi
if ! fired_by z; then echo "FAIL: the key labelled Z did not fire" >&2; status=1; fi
finish
[ "$status" = 0 ] && echo "keys by label: ok"
exit "$status"
