#!/usr/bin/env bash
# Counts the samples at full scale in what the player hears over one stage: the
# built game under a virtual display, its sound written to a file by SDL's disk
# driver, stage 1 played by the paddle player from the stage select until the
# stage select comes back (cleared or lost). A clean mix counts 0.
#
#   tools/soundcheck/clip_count.sh [OUT.raw]     (BUILD=dir for another build)
#
# Prints the length written, the peak, the sample frames with a channel at full
# scale and their clusters (less than a game frame, 735 sample frames, apart).
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
raw="${1:-$(mktemp /tmp/zoruteka-mix-XXXXXX.raw)}"
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$raw"
source "$here/../../tests/replays/record/common.sh"
make_save "$work/save.pack" 15 1 # stage 1 open, 15 balls: no first-start box
start_game "$work/throwaway.zrp" "$work/save.pack"
to_stage_select
start_centred_stage
# Back on the stage select, the stage's progress is saved: Escape then ends the
# game at once instead of asking whether to save it.
save_when_back
wait_s 1
finish
python3 - "$raw" <<'PY'
import array, sys
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
full = sorted({i // 2 for i, s in enumerate(samples) if s >= 32767 or s <= -32768})
clusters, last = 0, None
for frame in full:
    if last is None or frame - last > 735:
        clusters += 1
    last = frame
peak = max((abs(s) for s in samples), default=0)
print(f"{len(samples) // 2} sample frames ({len(samples) / 2 / 44100:.1f} s), peak {peak}, "
      f"{len(full)} sample frames at full scale in {clusters} clusters")
PY
