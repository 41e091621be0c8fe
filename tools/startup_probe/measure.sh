#!/usr/bin/env bash
# Start-up time of the game from exec to its first presented pass, under a
# virtual display: median of N runs (default 11).
# Usage: tools/startup_probe/measure.sh [build dir] [runs]
set -euo pipefail
build="${1:-build}"
runs="${2:-11}"
probe="$(realpath "$build/tools/libstartup_probe.so")"
cd "$build/game"
# A save file, so the start shows no message boxes.
if [ ! -f "プログラム/save.pack" ]; then
  python3 -c 'import struct,sys; w=[15,1,0]+[0]*50+[1]+[0]*49; sys.stdout.buffer.write(struct.pack("<103i",*w))' > "プログラム/save.pack"
fi
times=()
cpus=()
for _ in $(seq "$runs"); do
  out=$(xvfb-run -a sh -c 'PROBE_T0=$(date +%s%N) LD_PRELOAD='"$probe"' exec ./zoruteka' 2>&1)
  times+=("$(sed -n 's/^first-present-ms //p' <<< "$out")")
  cpus+=("$(sed -n 's/^first-present-cpu-ms //p' <<< "$out")")
done
summary() {
  sort -n | awk '{a[NR]=$1} END {print "runs", NR, "median", a[int((NR+1)/2)], "ms, min", a[1], "max", a[NR]}'
}
printf '%s\n' "${times[@]}" | summary
printf 'cpu %s\n' "$(printf '%s\n' "${cpus[@]}" | summary)"
