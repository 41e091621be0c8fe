#!/bin/sh
# Runs forgotten_objects under LeakSanitizer with the given suppressions, twice:
# freeing what it made, where nothing may be reported (the libraries' own caches
# are suppressed), and forgetting it, where the surface, the chunk and the font
# must each be reported from the function that made it. SDL's own functions carry
# no symbols, so the report names the program's functions around them.
#   leak_report_test.sh PROGRAM SUPPRESSIONS
program=$1
suppressions=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
export ASAN_OPTIONS="detect_leaks=1"
# Whole stacks, as the test command asks for: the libraries have no frame pointers.
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0:fast_unwind_on_malloc=0"

if ! "$program" freed > "$out" 2>&1 || grep -q LeakSanitizer "$out"; then
  cat "$out"
  echo "leak report: the libraries' own start-up leaks are not all suppressed"
  exit 1
fi

"$program" forgotten > "$out" 2>&1
status=$?
if [ "$status" -eq 0 ] || ! grep -q "ERROR: LeakSanitizer" "$out"; then
  cat "$out"
  echo "leak report: a forgotten surface, chunk and font passed as no leak (exit $status)"
  exit 1
fi
for maker in make_surface make_chunk make_font; do
  if ! grep -q "in $maker" "$out"; then
    cat "$out"
    echo "leak report: nothing made by $maker was reported (or its stack was cut short)"
    exit 1
  fi
done
echo "leak report: the forgotten surface, chunk and font were reported"
