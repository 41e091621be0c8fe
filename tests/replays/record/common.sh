# Shared by the fixture recording scripts: a private virtual display, a fresh game
# folder (the built game without the player's files), the game started with
# --record (and --autoplay: a paddle player takes the stage runs), and xdotool
# helpers that act on the game window.
#
# Usage from a script: source common.sh; start_game OUT.zrp [SAVE.pack]; ...; finish
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../../.." && pwd)"
build="${BUILD:-$repo/build}"

work="$(mktemp -d /tmp/zoruteka-record-XXXXXX)"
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

game_pid=
window=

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

# start_game OUT.zrp [SAVE.pack]; AUTOPLAY=0 leaves the stage runs to the script.
start_game() {
  local out="$1" save="${2:-}"
  mkdir -p "$work/game/プログラム"
  cp "$build/game/zoruteka" "$work/game/"
  for f in "$build/game/プログラム"/*; do
    case "$(basename "$f")" in save.pack | su01.pack) ;; *) cp -r "$f" "$work/game/プログラム/" ;; esac
  done
  if [ -n "$save" ]; then cp "$save" "$work/game/プログラム/save.pack"; fi
  local autoplay=--autoplay
  [ "${AUTOPLAY:-1}" = 0 ] && autoplay=
  (cd "$work/game" && exec ./zoruteka --record "$out" $autoplay) &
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
mouse_down() { xdotool mousedown 1; }
mouse_up() { xdotool mouseup 1; }
# A press the game sees: the button is read once a pass, not by events.
click() { mouse "$1" "$2"; sleep 0.1; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; }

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

# Back on the stage select (a stage run, test play or the staff roll may still be
# going on): fires at the save target every few seconds until the save box shows,
# then closes it. In play the paddle player holds the keys and the mouse, so the
# shots wait for the stage select.
save_when_back() {
  local box=
  mouse 500 300
  for _ in $(seq "${1:-150}"); do
    key z
    for _ in $(seq 30); do
      box="$(window_named セーブ)"
      [ -n "$box" ] && break 2
      sleep 0.1
    done
  done
  [ -n "$box" ] || { echo "never back on the stage select" >&2; return 1; }
  close_box セーブ
}

finish() {
  key Escape
  wait "$game_pid" || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
