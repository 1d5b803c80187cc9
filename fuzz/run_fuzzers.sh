#!/bin/sh
# Runs the fuzz targets of the file readers named in fuzz/targets, each for a bounded time on a
# copy of its committed corpus (real files and what run_deep.sh merged into it); exits non-zero
# on the first finding. The
# targets belong to the clang sanitizer build (build-asan/, configured by setup.sh); this script
# configures and builds them there first, which is quick when setup.sh has already built them.
#   fuzz/run_fuzzers.sh [seconds per target, default 30]   build, then run
#   fuzz/run_fuzzers.sh build                               build only
# FUZZ_BUILD names another build folder; FUZZ_JOBS sets the parallel jobs (default: every processor).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-asan}
targets=$(grep -v -E '^[[:space:]]*(#|$)' "$root/fuzz/targets" | awk '{print $1}')
jobs=${FUZZ_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DTARNVALE_SANITIZE=ON -DTARNVALE_BENCHMARKS=OFF -DTARNVALE_FUZZ=ON >/dev/null
# shellcheck disable=SC2046
cmake --build "$build" -j "$jobs" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)
[ "${1:-}" = "build" ] && exit 0
seconds=${1:-30}
for reader in $targets; do
  corpus="$build/fuzz/corpus/$reader"
  findings="$build/fuzz/findings/$reader"
  mkdir -p "$corpus" "$findings"
  cp "$root/fuzz/corpus/$reader/"* "$corpus/"
  # The longest input: the target's second column in fuzz/targets, else 16384 bytes.
  max_len=$(awk -v t="$reader" '$1 == t { m = $2 } END { print (m ? m : 16384) }' "$root/fuzz/targets")
  echo "fuzzing the $reader reader for $seconds s"
  if ! (cd "$findings" &&
    "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
      -print_final_stats=1 "$corpus" >fuzz.log 2>&1); then
    tail -n 60 "$findings/fuzz.log"
    echo "the $reader fuzzer found a fault; the input is in $findings"
    exit 1
  fi
  grep -E "^Done|stat::number_of_executed_units" "$findings/fuzz.log" || true
done
