#!/usr/bin/env bash
# Runs the fuzz targets of the file readers named in fuzz/targets, each for a bounded time on a
# copy of its committed corpus (real files and what run_deep.sh merged into it), as many at once
# as there are processors; exits non-zero when any of them finds a fault, after printing the end
# of its log and the folder that holds its input. The targets belong to the clang sanitizer
# build (build-asan/, configured by setup.sh); this script configures and builds them there
# first, which is quick when setup.sh has already built them.
#   fuzz/run_fuzzers.sh [seconds per target, default 30]   build, then run
#   fuzz/run_fuzzers.sh build                               build only
# FUZZ_BUILD names another build folder; FUZZ_JOBS sets the parallel jobs (default: every processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-asan}
mapfile -t targets < <(grep -v -E '^[[:space:]]*(#|$)' "$root/fuzz/targets" | awk '{print $1}')
jobs=${FUZZ_JOBS:-$(nproc)}
[ "$jobs" -ge 1 ] || jobs=1
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DTARNVALE_SANITIZE=ON -DTARNVALE_BENCHMARKS=OFF -DTARNVALE_FUZZ=ON -DTARNVALE_WINDOW_PROGRAMS=OFF >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"
[ "${1:-}" = "build" ] && exit 0
seconds=${1:-30}

# One target: its outcome (OK or FINDING) goes to the findings folder, beside its log.
run_one() {
  local reader=$1 corpus="$build/fuzz/corpus/$1" findings="$build/fuzz/findings/$1" max_len
  mkdir -p "$corpus" "$findings"
  rm -f "$findings/outcome"
  cp "$root/fuzz/corpus/$reader/"* "$corpus/"
  # The longest input: the target's second column in fuzz/targets, else 16384 bytes.
  max_len=$(awk -v t="$reader" '$1 == t { m = $2 } END { print (m ? m : 16384) }' "$root/fuzz/targets")
  if (cd "$findings" &&
    "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
      -close_fd_mask=1 -print_final_stats=1 "$corpus" >fuzz.log 2>&1); then
    echo OK >"$findings/outcome"
  else
    echo FINDING >"$findings/outcome"
  fi
}

echo "fuzzing ${#targets[@]} readers for $seconds s each, $jobs at a time"
running=0
for reader in "${targets[@]}"; do
  run_one "$reader" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
for reader in "${targets[@]}"; do
  findings="$build/fuzz/findings/$reader"
  if [ "$(cat "$findings/outcome" 2>/dev/null)" != "OK" ]; then
    tail -n 60 "$findings/fuzz.log" 2>/dev/null || true
    echo "the $reader fuzzer found a fault; the input is in $findings"
    status=1
    continue
  fi
  echo "$reader: $(grep -E "^Done|stat::number_of_executed_units" "$findings/fuzz.log" | tr '\n' ' ')"
done
exit $status
