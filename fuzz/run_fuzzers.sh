#!/usr/bin/env bash
# Runs the fuzz targets of the file readers named in fuzz/targets (every fuzz program the build
# makes, the clock's probe aside) the same way on every machine and every run: each target executes
# every input of its committed corpus (real files and what run_deep.sh merged into it) in the order
# of their names, then a fixed number of mutations from a fixed seed, in a working and temporary
# folder of its own that is the same from every clone. The outcome and the figures (executed units,
# coverage, features, corpus size) depend on the commit alone, not on the machine's speed or load;
# a hang is bounded by the time of the whole target run, far above the slowest run of a loaded
# machine. It runs as many targets at once as there are processors and exits non-zero when any of
# them finds a fault, after printing the end of its log and the folder that holds its input. The
# long random runs are fuzz/run_deep.sh's. The targets belong to the clang sanitizer build
# (build-asan/, configured by setup.sh); this script configures and builds them there first, which
# is quick when setup.sh has already built them.
#   fuzz/run_fuzzers.sh [SCALE]    build, then run; SCALE multiplies every target's mutations
#                                  (default 1, as CI runs it)
#   fuzz/run_fuzzers.sh build      build only
# FUZZ_BUILD names another build folder; FUZZ_JOBS sets the parallel jobs (default: every
# processor); FUZZ_SEED the seed (default 1); FUZZ_RUN_BOUND the seconds a whole target run may
# take (default 900).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-asan}
mapfile -t targets < <(grep -v -E '^[[:space:]]*(#|$)' "$root/fuzz/targets" | awk '{print $1}')
jobs=${FUZZ_JOBS:-$(nproc)}
[ "$jobs" -ge 1 ] || jobs=1
seed=${FUZZ_SEED:-1}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DTARNVALE_SANITIZE=ON -DTARNVALE_BENCHMARKS=OFF -DTARNVALE_FUZZ=ON -DTARNVALE_WINDOW_PROGRAMS=ON -DTARNVALE_WINDOW_TESTS=OFF >/dev/null
# The targets run are exactly the fuzz programs the build makes: the configuration fails for a
# built one that fuzz/targets does not list, and here a listed one that is not built fails.
if ! differ=$(diff <(printf '%s\n' "${targets[@]}" | LC_ALL=C sort) <(LC_ALL=C sort "$build/fuzz/fuzz_targets_built.txt")); then
  echo "fuzz/targets and the fuzz programs of $build differ ('<' listed only, '>' built only):" >&2
  grep -E '^[<>]' <<<"$differ" >&2
  exit 1
fi
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"
[ "${1:-}" = "build" ] && exit 0
scale=${1:-1}
if ! [[ $scale =~ ^[0-9]+$ ]] || [ "$scale" -lt 1 ]; then
  echo "usage: fuzz/run_fuzzers.sh [SCALE | build]  (SCALE: a whole number of at least 1)" >&2
  exit 2
fi

# A target's column in fuzz/targets: 2 the longest input (default 16384), 3 the mutations (default
# 2000); "-" keeps the default.
column_of() {
  awk -v t="$1" -v c="$2" -v d="$3" '$1 == t { v = $c } END { print ((v != "" && v != "-") ? v : d) }' \
    "$root/fuzz/targets"
}

runs_root="$build/fuzz/runs"
rm -rf "$runs_root"
mkdir -p "$runs_root"
# What a target sees of its surroundings is the same on every run and from every clone: its
# program, arguments, environment and working folder (also its TMPDIR and HOME) are under
# /tmp/tarnvale-fuzz-<uid>/, made afresh; a second run started meanwhile on the same machine waits
# for this one to end. The code under test runs with a still clock (fuzz/fixed_clock.cpp; libFuzzer
# itself keeps the real one) and, where the
# system allows it, without address-space randomisation, whose addresses would otherwise reach
# the coverage through the order of containers and the sanitizers' allocator.
fixed_root=/tmp/tarnvale-fuzz-$(id -u)
exec 9>"$fixed_root.lock"
flock 9
rm -rf "$fixed_root"
mkdir -p "$fixed_root/bin"
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  no_aslr=(setarch "$(uname -m)" -R)
else
  echo "note: address-space randomisation cannot be turned off here; coverage figures may vary" >&2
fi
# A whole target run ends within this bound (a hang is a fault of the reader).
run_bound=${FUZZ_RUN_BOUND:-900}

# One target: its outcome (OK, FINDING or TIME-OUT), its log and its findings end in its folder
# under $runs_root. The committed inputs are given in the order of their names (a folder would
# give them in an order of the file system's own); the new ones go to a folder that starts empty.
run_one() {
  local reader=$1 work="$runs_root/$1" here="$fixed_root/$1"
  local max_len mutations inputs status=0
  mkdir -p "$work" "$here/home" "$here/found" "$here/findings"
  ln -s "$build/fuzz/fuzz_$reader" "$fixed_root/bin/fuzz_$reader"
  find "$root/fuzz/corpus/$reader" -maxdepth 1 -type f | LC_ALL=C sort >"$here/seed_list"
  inputs=$(wc -l <"$here/seed_list")
  # The committed inputs are copied to fixed paths too: libFuzzer keeps their names.
  mkdir -p "$here/seeds"
  while read -r f; do cp "$f" "$here/seeds/"; done <"$here/seed_list"
  (cd "$here/seeds" && LC_ALL=C ls | sed "s|^|$here/seeds/|") | paste -s -d, - >"$here/seed_inputs"
  max_len=$(column_of "$reader" 2 16384)
  mutations=$(($(column_of "$reader" 3 2000) * scale))
  # -runs counts the committed inputs (and the empty one libFuzzer tries first) as well. The
  # values of the target's comparisons do not guide the mutations (-use_cmp=0): they hold
  # addresses and paths; the deep runs use them. libFuzzer's time-out of one input is off
  # (-timeout=0): its alarm would break into the target's system calls at moments the machine's
  # speed decides; run_bound bounds the whole run.
  (cd "$here" &&
    timeout -k 30 "$run_bound" "${no_aslr[@]}" env -i PATH=/usr/bin:/bin HOME="$here/home" TMPDIR="$here" LC_ALL=C \
      TARNVALE_THREADS=1 "$fixed_root/bin/fuzz_$reader" -seed="$seed" -runs=$((inputs + 1 + mutations)) \
      -seed_inputs=@"$here/seed_inputs" -use_cmp=0 -reload=0 -max_len="$max_len" -timeout=0 \
      -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$here/findings/" \
      "$here/found" >"$work/fuzz.log" 2>&1) || status=$?
  cp -r "$here/findings" "$work/" 2>/dev/null || true
  if [ "$status" -eq 0 ]; then
    echo OK >"$work/outcome"
  elif [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo TIME-OUT >"$work/outcome"
  else
    echo FINDING >"$work/outcome"
  fi
}

echo "fuzzing ${#targets[@]} readers from seed $seed, $jobs at a time"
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
rm -rf "$fixed_root"

# The figures of each target: they are the same on every run of the same commit.
status=0
printf '%-24s %-8s %10s %8s %8s %8s\n' target outcome executions cov ft corpus
for reader in "${targets[@]}"; do
  work="$runs_root/$reader"
  outcome=$(cat "$work/outcome" 2>/dev/null || echo "NOT-RUN")
  execs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$work/fuzz.log" 2>/dev/null | grep -oE '[0-9]+$' || echo "?")
  last=$(grep -E '^#[0-9]+.*(DONE|INITED).*cov: [0-9]+' "$work/fuzz.log" 2>/dev/null | tail -n 1 || true)
  cov=$(grep -oE 'cov: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo "?")
  ft=$(grep -oE 'ft: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo "?")
  corp=$(grep -oE 'corp: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo "?")
  printf '%-24s %-8s %10s %8s %8s %8s\n' "$reader" "$outcome" "$execs" "$cov" "$ft" "$corp"
  if [ "$outcome" != "OK" ]; then
    tail -n 60 "$work/fuzz.log" 2>/dev/null || true
    if [ "$outcome" = "TIME-OUT" ]; then
      echo "the $reader fuzzer did not end within $run_bound s: an input hangs the reader (fuzz/run_deep.sh finds it)"
    else
      echo "the $reader fuzzer found a fault; the input is in $work/findings"
    fi
    status=1
  fi
done
exit $status
