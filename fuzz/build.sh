#!/bin/sh
# Builds the archive fuzzers and their seed corpus into fuzz-build/ at the top of
# the source tree. Run one with, for example:
#   fuzz-build/archive_open_fuzz -jobs=1 -max_total_time=600 fuzz-build/corpus/open fuzz-build/seeds/open
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/fuzz-build"
mkdir -p "$out/seeds/open" "$out/seeds/decompress" "$out/corpus/open" "$out/corpus/decompress"
sources=$(ls "$top"/assets/*.cpp)
flags="-std=c++20 -O1 -g -I$top -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
for target in archive_open_fuzz decompress_fuzz; do
    clang++ $flags "$top/fuzz/$target.cpp" $sources -o "$out/$target"
done
clang++ -std=c++20 -O1 -I"$top" "$top/fuzz/make_seeds.cpp" $sources -o "$out/make_seeds"
"$out/make_seeds" "$out/seeds/open" "$out/seeds/decompress"
echo "built into $out"
