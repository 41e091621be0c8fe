#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: once in the normal build and
# once under the address and undefined-behaviour sanitizers, then the tests that
# use threads under ThreadSanitizer, and every fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")"
# Tests and benchmarks asked for by name: a build made by ./play.sh left them off.
./setup.sh -DZORUTEKA_TESTS=ON -DZORUTEKA_BENCH=ON

jobs="$(nproc)"
run_suite() {
  # A virtual display for the few checks that open a real window.
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir "$1" --output-on-failure -j"$jobs"
}

echo "== tests (normal build) =="
run_suite build

echo "== tests (address and undefined-behaviour sanitizers) =="
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZORUTEKA_SANITIZE=ON \
  -DZORUTEKA_CONTENT=OFF -DZORUTEKA_BENCH=OFF > build-sanitize.log 2>&1 || { cat build-sanitize.log; exit 1; }
cmake --build build-sanitize -j"$jobs" --target zoruteka_tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
# Whole stacks for every allocation: the system libraries have no frame pointers,
# and the leak suppressions name frames inside and below them.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite build-sanitize


echo "== tests that use threads (ThreadSanitizer) =="
# Picture decoding, fonts, the sound device's start-up, the mix, music, gamepads and the window.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORUTEKA_SANITIZE=thread \
  -DZORUTEKA_CONTENT=OFF -DZORUTEKA_BENCH=OFF > build-tsan.log 2>&1 || { cat build-tsan.log; exit 1; }
cmake --build build-tsan -j"$jobs" --target zoruteka_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build-tsan --output-on-failure -j"$jobs" \
  -R '^(PictureDecode|PictureDecodeGame|PlatformPictures|PlatformText|PlatformSound|SoundMix|MidiSequence|MusicLoop|MusicSynth|PadStart|VirtualPad|Showings/RealWindow)\.'

echo "== fuzz targets (libFuzzer: seeds, kept corpus, then a short fresh run each) =="
fuzz/build.sh
fuzz/check.sh 10
