# Shared by the fixture recording scripts: a private virtual display, a fresh game
# folder (the built game without the player's files), the game started with
# --record (and --autoplay: a paddle player takes the stage runs), and xdotool
# helpers that act on the game window. The game runs at its own pace, which a
# loaded machine slows down, so the scripts wait on the state the game reports
# (ZORUTEKA_AUTOPLAY_STATUS) rather than on the clock.
#
# Usage from a script: source common.sh; start_game OUT.zrp [SAVE.pack]; ...; finish
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../../.." && pwd)"
build="${BUILD:-$repo/build}"
# The boxes are found by their Japanese titles, which xwininfo prints only in a
# UTF-8 locale; a bare machine (or env -i) has none set. C.UTF-8 is always there.
export LC_ALL=C.UTF-8

for tool in Xvfb xdotool xwininfo python3; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing (./setup.sh installs it: xvfb, xdotool, x11-utils, python3)" >&2
    exit 1
  }
done

game_pid=
window=
xvfb_pid=
work="$(mktemp -d /tmp/zoruteka-record-XXXXXX)"

# On every way out, a failed step included: the game (asked first, so its
# recording ends cleanly), the virtual display and the scratch folder go.
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill -TERM "$game_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$game_pid" 2>/dev/null || true
  fi
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Xvfb picks a free display itself and says which.
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
# A lock of our own, so a game running elsewhere for this user does not stop ours.
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
sleep 1

# A save file: the ball stock, then the stages to unlock.
make_save() {
  python3 - "$@" <<'PY'
import struct, sys
out, stock, *stages = sys.argv[1:]
words = [0] * 103
words[0] = int(stock)
for n in stages:
    words[52 + int(n)] = 1
open(out, "wb").write(struct.pack("<103i", *words))
PY
}

# start_game OUT.zrp [SAVE.pack]
start_game() {
  local out="$1" save="${2:-}"
  mkdir -p "$work/game/プログラム"
  cp "$build/game/zoruteka" "$work/game/"
  for f in "$build/game/プログラム"/*; do
    case "$(basename "$f")" in save.pack | su01.pack) ;; *) cp -r "$f" "$work/game/プログラム/" ;; esac
  done
  if [ -n "$save" ]; then cp "$save" "$work/game/プログラム/save.pack"; fi
  export ZORUTEKA_AUTOPLAY_STATUS="$work/status"
  (cd "$work/game" && exec ./zoruteka --record "$out" --autoplay) &
  game_pid=$!
  for _ in $(seq 50); do
    window="$(xdotool search --class zoruteka 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no game window" >&2; exit 1; }
}

# Seconds to wait (fractions allowed).
wait_s() { sleep "$1"; }
# A key tapped: held long enough for one pass to see it.
key() { xdotool key --delay 60 "$@"; }
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
# The mouse to (x, y) of the game's drawing area.
mouse() { xdotool mousemove --window "$window" "$1" "$2"; }
# The game's report: screen, faded in (1), paddle x, menu shot flying (1), strip.
field() { awk -v n="$1" '{ print $n }' "$work/status" 2>/dev/null || true; }
# Waits until the screen is $1 (and, with a second argument, faded in).
wait_for() {
  for _ in $(seq 6000); do
    [ "$(field 1)" = "$1" ] && { [ -z "${2:-}" ] || [ "$(field 2)" = 1 ]; } && return
    sleep 0.1
  done
  echo "never reached screen $1" >&2
  exit 1
}
# The menu paddle to x: the menus follow the mouse only while it is seen moving
# (against a sample taken every 32 passes), so it moves until the paddle is there.
aim() {
  for _ in $(seq 100); do
    mouse "$1" 301; sleep 0.1; mouse "$1" 300; sleep 0.1
    [ "$(field 3)" = "$1" ] && return
  done
  echo "the paddle never came to $1" >&2
  exit 1
}
# Fires the menu shot and waits until it has flown.
shoot() {
  for _ in $(seq 20); do
    key z
    for _ in $(seq 20); do [ "$(field 4)" = 1 ] && break 2; sleep 0.05; done
  done
  for _ in $(seq 600); do [ "$(field 4)" = 1 ] || return 0; sleep 0.1; done
}
# From the opening to a faded-in stage select: the opening skipped, the title's
# stage select target shot.
to_stage_select() {
  wait_for 0
  key Return          # skip the opening
  wait_for 1 ready
  aim 200             # the title's stage select target
  shoot
  wait_for 3 ready
}
# The centred stage started: the shot through the frame.
start_centred_stage() {
  aim 300             # the frame
  key z
  wait_for 7
}
mouse_down() { xdotool mousedown 1; }
mouse_up() { xdotool mouseup 1; }
# A press the game sees: the button is read once a pass, not by events.
click() { mouse "$1" "$2"; sleep 0.1; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; }

# The top-level window whose title is exactly this (xdotool's own search does
# not find the boxes).
window_named() {
  xwininfo -root -tree 2>/dev/null | awk -v want="\"$1\":" '$2 == want { print $1; exit }'
}

# Closes the message box with this caption (waits for it to appear).
close_box() {
  local caption="$1" box=
  for _ in $(seq 100); do
    box="$(window_named "$caption")"
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || { echo "no box $caption" >&2; return 1; }
  sleep 0.3
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key --window "$box" Return
  sleep 0.5
  # The game window takes the focus back.
  xdotool windowfocus "$window" 2>/dev/null || true
}

# Once back on the stage select: shoots the save target and closes the box.
save_when_back() {
  wait_for 3 ready
  aim 500
  key z
  close_box セーブ
}

# Closes the box with this caption if one comes up before the game's first pass
# (a start that asks nothing goes straight on).
close_box_if_shown() {
  local caption="$1"
  for _ in $(seq 100); do
    [ -n "$(window_named "$caption")" ] && { close_box "$caption"; return; }
    [ -s "$work/status" ] && return
    sleep 0.1
  done
}

finish() {
  key Escape
  wait "$game_pid" || true
  game_pid=
  cleanup
  trap - EXIT
}
