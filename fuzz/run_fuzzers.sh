#!/bin/sh
# Builds the fuzz targets of the structure-file readers with clang in build-fuzz/ and runs
# each for a bounded time on a copy of its seed corpus. Exits non-zero on the first finding.
#   fuzz/run_fuzzers.sh [seconds per target, default 30]
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNVALE_FUZZ=ON -DTARNVALE_SANITIZE=ON -DTARNVALE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j3 --target fuzz_cif fuzz_xtd fuzz_shelx fuzz_mcif
for reader in cif xtd shelx mcif; do
  corpus="$build/corpus/$reader"
  mkdir -p "$corpus" "$build/findings/$reader"
  cp "$root/fuzz/corpus/$reader/"* "$corpus/"
  echo "fuzzing the $reader reader for $seconds s"
  (cd "$build/findings/$reader" &&
    "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus")
done
