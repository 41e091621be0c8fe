#!/bin/sh
# Runs one fuzz target for SECONDS (default 600) at the lowest priority, keeping
# what it learns in fuzz-build/corpus/TARGET and a log in fuzz-build/TARGET.log.
# A finding is written as fuzz-build/crash-* (or leak-*, timeout-*, oom-*).
#   fuzz/run.sh TARGET [SECONDS]
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/fuzz-build"
target=$1
seconds=${2:-600}
mkdir -p "$out/corpus/$target"
# Absolute paths: the targets that read files of the game work in a folder of their own.
# Targets that read a file of the game print a line for each bad one: stderr is
# closed for the target, libFuzzer's own report still comes through.
# The system libraries' own start-up caches are no leaks of ours (as in the tests);
# the suppressions name frames below them, so the stacks must be whole.
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
exec nice -n 19 "$out/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$out/" \
    "$out/corpus/$target" "$out/seeds/$target" > "$out/$target.log" 2>&1
