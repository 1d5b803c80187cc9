#!/bin/sh
# Builds the fuzz targets of the structure-file and magnetic CIF readers with clang in
# build-fuzz/ and runs each for a bounded time on a copy of its seed corpus. Exits non-zero on
# the first finding.
#   fuzz/run_fuzzers.sh [seconds per target, default 30]   build, then run
#   fuzz/run_fuzzers.sh build                               build only
# FUZZ_JOBS sets the build's parallel jobs (default: every processor).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
targets="cif xtd shelx mcif"
jobs=${FUZZ_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DTARNVALE_FUZZ=ON -DTARNVALE_SANITIZE=ON -DTARNVALE_BENCHMARKS=OFF >/dev/null
# shellcheck disable=SC2046
cmake --build "$build" -j "$jobs" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)
[ "${1:-}" = "build" ] && exit 0
seconds=${1:-30}
for reader in $targets; do
  corpus="$build/corpus/$reader"
  mkdir -p "$corpus" "$build/findings/$reader"
  cp "$root/fuzz/corpus/$reader/"* "$corpus/"
  echo "fuzzing the $reader reader for $seconds s"
  (cd "$build/findings/$reader" &&
    "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus")
done
