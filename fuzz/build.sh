#!/bin/sh
# Builds every fuzz target and its seed corpus into fuzz-build/ at the top of the
# source tree: a clang build of its own, the whole game instrumented for libFuzzer
# with the address and undefined-behaviour sanitizers. Run one with, for example:
#   fuzz/run.sh png_fuzz 600
# or by hand:
#   fuzz-build/png_fuzz -max_total_time=600 $PWD/fuzz-build/corpus/png_fuzz $PWD/fuzz-build/seeds/png_fuzz
# (absolute paths: some targets work in a scratch folder of their own).
# fuzz/check.sh runs them all briefly, as the test command does.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/fuzz-build"
# ccache, when there is one, keeps a rebuild after a small change short.
launcher=""
if command -v ccache > /dev/null; then
  launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
cmake -S "$top" -B "$out" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $launcher \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORUTEKA_FUZZ=ON -DZORUTEKA_HARDEN=OFF \
    -DZORUTEKA_TESTS=OFF -DZORUTEKA_BENCH=OFF -DZORUTEKA_CONTENT=OFF > /dev/null
cmake --build "$out" --target fuzz_targets -j2
rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds" "$top"
echo "built into $out"
