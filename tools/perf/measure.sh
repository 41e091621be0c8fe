#!/usr/bin/env bash
# Measures what the game costs on this machine and prints each figure beside its
# target: the Google Benchmark programs for the passes and for headless speed, and
# the real game under a virtual display for CPU, memory and start-up.
#
# Usage: tools/perf/measure.sh [build dir]
#   The build dir (default build-perf) is configured as a Release build when it has
#   no cache yet, and the game, its content, the start-up probe and the benchmarks
#   are built in it. MEASURE_NO_BUILD=1 measures what is already there.
# The game runs with SDL's dummy sound driver: it opens a device and mixes like a
# real one, so memory and CPU count the music and the sounds.
# Needs: xvfb-run, xdotool, python3, a C compiler and the Xlib, XTEST and MIT-SHM
# headers (setup.sh installs them). Takes about 7 minutes.
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$src/build-perf}")"
here="$src/tools/perf"

if [ -z "${MEASURE_NO_BUILD:-}" ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache > /dev/null &&
      launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZORUTEKA_TESTS=OFF \
      "${launcher[@]}" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
  fi
  echo "building in $build ..."
  # The pictures first: the window icon inside the executable is made from them.
  cmake --build "$build" -j"$(nproc)" --target game_content > "$build.build.log" 2>&1 &&
    cmake --build "$build" -j"$(nproc)" --target zoruteka game_assets startup_probe \
      play_frame_bench headless_play_bench >> "$build.build.log" 2>&1 ||
    { tail -30 "$build.build.log"; exit 1; }
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cc -O2 -Wall -Wextra -o "$work/input_latency" "$here/input_latency.c" -lX11 -lXext -lXtst

# ---- Passes, from the benchmark programs (median CPU time of 5 repetitions) ----
"$build/bench/play_frame_bench" --benchmark_filter='BM_OrdinaryFrame|BM_500BallsOver50Ghosts' \
  --benchmark_out="$work/frame.json" --benchmark_out_format=json > /dev/null 2>&1
# An older build may have no headless benchmark: its figures then read n/a.
echo '{"benchmarks": []}' > "$work/headless.json"
if [ -x "$build/bench/headless_play_bench" ]; then
  "$build/bench/headless_play_bench" --benchmark_out="$work/headless.json" \
    --benchmark_out_format=json > /dev/null 2>&1
fi
median() { # file field run-name... : the median of the first run name present
  python3 - "$@" << 'EOF'
import json, re, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
field = sys.argv[2]
for wanted in sys.argv[3:]:
    for r in runs:
        name = re.sub(r"(/min_time:[0-9.]+)?/repeats:[0-9]+$", "", r.get("run_name", r["name"]))
        if name == wanted and r.get("aggregate_name") == "median":
            value = r[field]
            unit = r.get("time_unit", "ns") if field.endswith("_time") else ""
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}.get(unit, 1.0)
            print(f"{value * scale:.3f}" if unit else f"{value:.0f}")
            sys.exit(0)
print("n/a")
EOF
}
# As the game runs: pictures shaped like the game's, no draw log, the paddle and the
# ball moving every pass (a pass that repeats the last one costs almost nothing).
# In brackets: stand-in pictures partly transparent everywhere with the draw log on,
# the scene the targets were first set on (older builds have only these, unnamed).
ordinary_ms="$(median "$work/frame.json" cpu_time BM_OrdinaryFrameMoving/pictures:1/log:0)"
ordinary_standin_ms="$(median "$work/frame.json" cpu_time BM_OrdinaryFrameMoving/pictures:0/log:1 BM_OrdinaryFrame/pictures:0/log:1 BM_OrdinaryFrame)"
ghost_ms="$(median "$work/frame.json" cpu_time BM_500BallsOver50Ghosts/pictures:1/log:0)"
ghost_standin_ms="$(median "$work/frame.json" cpu_time BM_500BallsOver50Ghosts/pictures:0/log:1 BM_500BallsOver50Ghosts)"
headless_pps="$(median "$work/headless.json" passes_per_second BM_HeadlessPlayPasses)"
headless_drawn_pps="$(median "$work/headless.json" passes_per_second BM_HeadlessDrawnPlayPasses)"

# ---- The real game under a virtual display, from a scratch copy of its folder ----
value() { sed -n "s/^$1 //p" "$2"; }
cp -a "$build/game" "$work/cpu"
xvfb-run -a -s "-screen 0 1024x768x24" python3 "$here/drive_game.py" cpu "$work/cpu" > "$work/cpu.txt"
cp -a "$build/game" "$work/memory"
DRIVE_SMAPS="$build.smaps.txt" \
  xvfb-run -a -s "-screen 0 1024x768x24" python3 "$here/drive_game.py" memory "$work/memory" \
  > "$work/memory.txt"
cp -a "$build/game" "$work/latency"
xvfb-run -a -s "-screen 0 1024x768x24" python3 "$here/drive_game.py" latency "$work/latency" \
  "$work/input_latency" > "$work/latency.txt"
cp -a "$build/game" "$work/startup"
mkdir -p "$work/startup-build/tools"
ln -s "$work/startup" "$work/startup-build/game"
cp "$build/tools/libstartup_probe.so" "$work/startup-build/tools/"
XDG_RUNTIME_DIR="$work/startup" "$src/tools/startup_probe/measure.sh" "$work/startup-build" 11 > "$work/startup.txt"

cpu_main="$(value cpu_main_thread_percent "$work/cpu.txt")"
cpu_all="$(value cpu_process_percent "$work/cpu.txt")"
peak_kb="$(value peak_resident_kb "$work/memory.txt")"
anon_kb="$(value anonymous_at_end_kb "$work/memory.txt")"
startup_ms="$(sed -n 's/^runs.*median \([0-9.]*\) ms.*/\1/p' "$work/startup.txt")"
startup_cpu_ms="$(sed -n 's/^cpu runs.*median \([0-9.]*\) ms.*/\1/p' "$work/startup.txt")"
latency_median="$(value latency_median_ms "$work/latency.txt")"
latency_p90="$(value latency_p90_ms "$work/latency.txt")"
latency_max="$(value latency_max_ms "$work/latency.txt")"
latency_moves="$(value latency_moves "$work/latency.txt")"

echo
echo "ゾルテカ performance on $(hostname), $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC'), build $build"
echo "load average at the end (other work on the machine): $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '| %-62s | %-22s | %-12s |\n' figure measured target
printf '|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..64})" "$(printf -- '-%.0s' {1..24})" "$(printf -- '-%.0s' {1..14})"
row() { printf '| %-62s | %-22s | %-12s |\n' "$1" "$2" "$3"; }
row "CPU of the running game, ordinary play on stage 1 (main thread)" "$cpu_main % (process $cpu_all %)" "<= 2 %"
row "resident memory with sound, peak over a visit of every screen" "$((peak_kb / 1024)) MB ($((anon_kb / 1024)) MB anon at end)" "<= 45 MB"
row "exec -> first presented pass (startup_probe, median of 11)" "$startup_ms ms ($startup_cpu_ms ms CPU)" "<= 60 ms, 50 CPU"
row "pointer move -> paddle on screen ($latency_moves moves: median, 90th, max)" "$latency_median / $latency_p90 / $latency_max ms" "median <= 26"
row "worst pass: 500 balls over 50 touched ghost blocks" "$ghost_ms ms ($ghost_standin_ms stand-ins, log)" "<= 4 ms"
row "ordinary pass (play_frame, headless, median CPU time)" "$ordinary_ms ms ($ordinary_standin_ms stand-ins, log)" "<= 0.3 ms"
row "headless passes per second, ordinary play on stage 1, no drawing" "$headless_pps ($headless_drawn_pps drawn)" ">= 20000"
echo
echo "Passes: the first figure is the pass as the game runs it (pictures shaped like the"
echo "game's, no draw log, paddle and ball moving); in brackets, stand-in pictures partly"
echo "transparent everywhere with the test suite's draw log on."
echo "Headless passes skip the drawing (headless_skip_drawing), as replays and the playtest"
echo "run; the figure in brackets draws every pass. The memory visit clears an"
echo "emptied stage 50 in a scratch copy of the game folder to reach the staff roll."
echo "The game runs with SDL_AUDIODRIVER=$SDL_AUDIODRIVER (a device that mixes). The latency"
echo "tool moves the pointer on the title with XTEST and reads the paddle's rows back"
echo "with MIT-SHM until they change; the paddle is drawn before it follows the pointer,"
echo "so a pass and a bit is the floor."
echo
echo "Memory as each screen of the visit was reached (resident, and the peak so far):"
sed -n 's/^screen \([^ ]*\) resident_kb \([0-9]*\) peak_kb \([0-9]*\)/  \1: \2 kB, peak \3 kB/p' "$work/memory.txt"
