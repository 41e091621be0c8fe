#!/bin/sh
# Runs every fuzz target built by fuzz/build.sh: first over its seeds and its kept
# corpus (fuzz/corpus/TARGET, committed), then a short fresh run of SECONDS
# (default 10) from there. Fails on the first finding, naming it; the input that
# found it is in fuzz-build/findings/. Once mended, copy it into
# fuzz/corpus/TARGET so every later run tries it again.
#   fuzz/check.sh [SECONDS]
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/fuzz-build"
seconds=${1:-10}
targets="archive_open_fuzz decompress_fuzz replay_file_fuzz replay_body_fuzz png_fuzz wav_fuzz
midi_fuzz display_config_fuzz stage_fuzz user_stage_fuzz save_fuzz"
# Whole stacks, which the leak suppressions need (as in the tests).
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
findings="$out/findings"
rm -rf "$findings"
mkdir -p "$findings"
for target in $targets; do
  kept="$top/fuzz/corpus/$target"
  seeds="$out/seeds/$target"
  fresh="$out/check-corpus/$target"
  log="$out/$target.check.log"
  [ -d "$kept" ] || kept=""
  # What a fresh run finds goes into a scratch folder, never into the sources.
  rm -rf "$fresh"
  mkdir -p "$fresh"
  start=$(date +%s)
  # -runs=0: each input once. Targets that read a game file print a line for each
  # bad one: stderr is closed for the target, libFuzzer's own report comes through.
  if ! "$out/$target" -runs=0 -timeout=30 -rss_limit_mb=2048 -close_fd_mask=2 \
      -artifact_prefix="$findings/$target-" $seeds $kept > "$log" 2>&1 ||
     ! "$out/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -close_fd_mask=2 -artifact_prefix="$findings/$target-" "$fresh" $seeds $kept \
      >> "$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz: $target found a fault; its input is in $findings (log: $log)"
    exit 1
  fi
  inputs=$(find $seeds $kept -type f | wc -l)
  echo "fuzz: $target clean ($inputs inputs, then $seconds s fresh; $(($(date +%s) - start)) s)"
done
