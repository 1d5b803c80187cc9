#!/usr/bin/env bash
# Runs fuzz targets for a long time from the committed corpora, from a new random seed each time,
# and merges what they find back into them, so that the fixed runs of run_fuzzers.sh (CI) start
# deep. Every input a deep run finds a fault with is minimised and committed to the corpus with
# its mend, so that CI's runs execute it from then on. Each target runs on a copy of
# fuzz/corpus/<target>/; when it ends without a finding, libFuzzer's -merge=1 picks a minimal set
# of inputs with the edges of the committed and the new ones: the real files (named) stay, the
# inputs named by their SHA-1 are replaced by the set's others. A finding stops nothing else: its
# input is kept in the target's findings folder and the script exits non-zero at the end. The
# last lines give executions, coverage (cov: edges, ft: features) and corpus files per target.
#   fuzz/run_deep.sh SECONDS [TARGET...]    default: every target named in fuzz/targets
#   fuzz/run_deep.sh 0 [TARGET...]          only minimise the committed corpora
# FUZZ_BUILD names another build folder; FUZZ_JOBS sets the targets run at once (default: half
# the processors); FUZZ_NO_MERGE=1 leaves the committed corpora untouched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-asan}
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run_deep.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(grep -v -E '^[[:space:]]*(#|$)' "$root/fuzz/targets" | awk '{print $1}')
fi
# The longest input of a target: its second column in fuzz/targets, else ("-") 16384 bytes.
max_len_of() {
  awk -v t="$1" '$1 == t { m = $2 } END { print ((m != "" && m != "-") ? m : 16384) }' "$root/fuzz/targets"
}
for t in "${targets[@]}"; do
  if [ ! -d "$root/fuzz/corpus/$t" ]; then
    echo "no corpus fuzz/corpus/$t for target $t" >&2
    exit 2
  fi
done
jobs=${FUZZ_JOBS:-$(($(nproc) / 2))}
[ "$jobs" -ge 1 ] || jobs=1

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DTARNVALE_SANITIZE=ON -DTARNVALE_BENCHMARKS=OFF -DTARNVALE_FUZZ=ON -DTARNVALE_WINDOW_PROGRAMS=ON -DTARNVALE_WINDOW_TESTS=OFF >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"

deep="$build/fuzz/deep"
run_one() {
  local t=$1
  local work="$deep/$t"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings"
  cp "$root/fuzz/corpus/$t/"* "$work/corpus/"
  local status=0 max_len
  max_len=$(max_len_of "$t")
  if [ "$seconds" -gt 0 ]; then
    # libFuzzer keeps the real clock (fixed_clock.cpp holds it still for the code under test only):
    # its -max_total_time ends the run and its -timeout keeps an input slower than 10 s as a
    # finding. timeout is the bound of a run whose fuzzer itself no longer ends, half a minute
    # later: an end (status 124) that is no finding when the run left no input behind.
    (cd "$work/findings" &&
      timeout --signal=INT --kill-after=60 "$((seconds + 30))" \
        "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
        -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus" \
        >"$work/fuzz.log" 2>&1) || status=$?
    if [ "$status" -eq 124 ] && ! ls "$work/findings"/crash-* "$work/findings"/leak-* "$work/findings"/timeout-* \
      "$work/findings"/oom-* >/dev/null 2>&1; then
      status=0
    fi
  fi
  if [ "$status" -ne 0 ]; then
    # Each input that found a fault is minimised beside it (minimised-<name>), ready to be
    # committed to the corpus with the mend.
    local a
    for a in "$work/findings"/crash-* "$work/findings"/leak-* "$work/findings"/timeout-* "$work/findings"/oom-*; do
      [ -e "$a" ] || continue
      (cd "$work/findings" && "$build/fuzz/fuzz_$t" -minimize_crash=1 -runs=20000 -timeout=10 -rss_limit_mb=2048 \
        -exact_artifact_path="$work/findings/minimised-$(basename "$a")" "$a" >>"$work/minimise.log" 2>&1) || true
    done
    echo "FINDING" >"$work/outcome"
    return 0
  fi
  if [ "${FUZZ_NO_MERGE:-0}" != "1" ]; then
    # A minimal set of the committed and the new inputs that reaches every edge either reaches
    # (hit counts aside, which keeps the set small); the named real files stay as they are, the
    # inputs named by their hash are replaced by the set's others.
    local committed="$root/fuzz/corpus/$t"
    mkdir -p "$work/minimal"
    (cd "$work" && "$build/fuzz/fuzz_$t" -merge=1 -use_counters=0 -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
      "$work/minimal" "$committed" "$work/corpus" >"$work/merge.log" 2>&1) || {
      echo "MERGE-FAILED" >"$work/outcome"
      return 0
    }
    local before named f sum
    before=$(ls "$committed" | wc -l)
    named=$(for f in "$committed"/*; do
      basename "$f" | grep -qE '^[0-9a-f]{40}$' || sha1sum <"$f" | cut -d' ' -f1
    done)
    find "$committed" -maxdepth 1 -type f -regextype posix-egrep -regex '.*/[0-9a-f]{40}' -delete
    for f in "$work/minimal"/*; do
      [ -e "$f" ] || continue
      sum=$(basename "$f")
      grep -qx "$sum" <<<"$named" || cp "$f" "$committed/$sum"
    done
    echo "$before $(ls "$committed" | wc -l)" >"$work/sizes"
  fi
  echo "OK" >"$work/outcome"
}

running=0
for t in "${targets[@]}"; do
  echo "fuzzing $t for $seconds s"
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

# The summary goes to the screen and to $deep/summary.txt.
exec > >(tee "$deep/summary.txt")
status=0
printf '%-24s %-8s %12s %8s %8s %14s\n' target outcome executions cov ft "corpus files"
for t in "${targets[@]}"; do
  work="$deep/$t"
  outcome=$(cat "$work/outcome" 2>/dev/null || echo "NOT-RUN")
  execs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$work/fuzz.log" 2>/dev/null | grep -oE '[0-9]+$' || echo "?")
  last=$(grep -E '^#[0-9]+.*cov: [0-9]+' "$work/fuzz.log" 2>/dev/null | tail -n 1 || true)
  cov=$(echo "$last" | grep -oE 'cov: [0-9]+' | grep -oE '[0-9]+' || echo "?")
  ft=$(echo "$last" | grep -oE 'ft: [0-9]+' | grep -oE '[0-9]+' || echo "?")
  sizes=$(cat "$work/sizes" 2>/dev/null | sed 's/ / -> /' || echo "-")
  printf '%-24s %-8s %12s %8s %8s %14s\n' "$t" "$outcome" "$execs" "$cov" "$ft" "$sizes"
  if [ "$outcome" != "OK" ]; then
    status=1
    tail -n 40 "$work/fuzz.log"
    echo "the $t fuzzer: $outcome; inputs and log in $work"
  fi
done
exit $status
