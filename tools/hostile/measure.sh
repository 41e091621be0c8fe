#!/usr/bin/env bash
# Start-up time (to the first presented pass) and peak memory of the game with
# each hostile asset set of make_hostile_game.py, under a virtual display; then
# the peak of 12 s of the game running on (the opening and the title draw their
# pictures, the music plays through SDL's dummy sound driver, which mixes like a
# real device), ended with SIGINT.
# Usage: tools/hostile/measure.sh [build dir] [work dir]
set -euo pipefail
build="$(realpath "${1:-build}")"
work="${2:-/tmp/zoruteka-hostile}"
probe="$build/tools/libstartup_probe.so"
here="$(dirname "$(realpath "$0")")"
mkdir -p "$work"
for kind in own midi wav png all budgets; do
  dir="$work/$kind"
  if [ "$kind" = own ]; then
    rm -rf "$dir"; mkdir -p "$dir"; cp -r "$build/game/プログラム" "$dir/"
    python3 -c 'import struct,sys; w=[15,1,0]+[0]*50+[1]+[0]*49; sys.stdout.buffer.write(struct.pack("<103i",*w))' > "$dir/プログラム/save.pack"
  elif [ ! -d "$dir" ]; then
    python3 "$here/make_hostile_game.py" "$build/tools/pack/zpack" "$build/game/プログラム" "$dir" "$kind"
  fi
  cp "$build/game/zoruteka" "$dir/"
  out=$(cd "$dir" && XDG_RUNTIME_DIR="$dir" xvfb-run -a -s "-screen 0 1024x768x24" \
        /usr/bin/time -v sh -c 'PROBE_T0=$(date +%s%N) LD_PRELOAD='"$probe"' exec ./zoruteka' 2>&1 || true)
  first=$(printf '%s\n' "$out" | sed -n 's/^first-present-ms //p')
  peak=$(printf '%s\n' "$out" | sed -n 's/.*Maximum resident set size (kbytes): //p')
  refused=$(printf '%s\n' "$out" | grep -c 'cannot load' || true)
  on=$(cd "$dir" && XDG_RUNTIME_DIR="$dir" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
        /usr/bin/time -v timeout -s INT -k 5 12 ./zoruteka 2>&1 || true)
  running=$(printf '%s\n' "$on" | sed -n 's/.*Maximum resident set size (kbytes): //p')
  printf '%-7s first pass %8s ms  peak %7s kB  after 12 s %7s kB  assets refused %s\n' \
    "$kind" "$first" "$peak" "$running" "$refused"
done
