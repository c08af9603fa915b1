#!/bin/sh
# Builds the fuzz targets with clang and runs each for a bounded time over a copy of the
# seed corpus. Usage: fuzz/run.sh [seconds per target, default 60]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-60}
build="$here/../build-fuzz"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)"
for target in relay client; do
  work="$build/corpus-$target"
  mkdir -p "$work" "$build/findings-$target"
  cp "$here/corpus/$target"/* "$work/"
  "$build/fuzz_$target" "$work" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$build/findings-$target/" -print_final_stats=1
done
