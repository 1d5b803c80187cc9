#!/usr/bin/env bash
# Runs every test of the Release build and of the sanitizer build, then each fuzz target of the
# file readers over its corpus and a fixed set of mutations; fails when any test fails or a
# fuzzer finds a fault.
# The Release tests run with TMPDIR more than 100 characters deep, in folders whose names hold
# hyphens and points, so that no test or program relies on short or plain temporary paths (a
# name cut at a fixed width, a file code cut at a point of a folder, a path read as an option).
# The sanitizer tests get a temporary folder of their own too; both go when the run ends, with
# whatever the tests' processes left there. A test without a time of its own that runs beyond 25
# minutes fails by its name, so that a test that hangs does not hold the whole run.
set -uo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
status=0
long_root="${TMPDIR:-/tmp}/ci-long.dir-$$"
long_tmp="$long_root/some-long-hyphenated-folder.name-for-the-release-tests.of-tarnvale/and-one-more.level"
asan_tmp="$long_root/asan"
mkdir -p "$long_tmp" "$asan_tmp"
trap 'rm -rf "$long_root"' EXIT
# Each run ends with the count of its skipped tests (GoogleTest's skip, with its reason in the
# test's output): the same on every machine set up by setup.sh, as docs/DEVELOPING.md gives it.
count_skipped() {
  local skipped
  skipped=$(grep -c -E '\(Skipped\)$' "$2" || true)
  echo "== $skipped tests skipped in $1"
}
for dir in build build-asan; do
  echo "== tests in $dir"
  tmp=$asan_tmp
  [ "$dir" = build ] && tmp=$long_tmp
  TMPDIR=$tmp ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" -j "$jobs" -LE x_sessions --timeout 1500 --output-on-failure --no-tests=error \
    | tee "$long_root/ctest.log" || status=1
  count_skipped "$dir" "$long_root/ctest.log"
done
# The real-X sessions drive whole programs by their clock: they run after the rest, a few at a
# time, so that a loaded machine does not starve their windows; a session that timed out waiting
# for a window is run once more (a fault of a program fails both runs).
echo "== real-X sessions in build"
TMPDIR=$long_tmp ctest --test-dir build -j 4 -L x_sessions --repeat until-pass:2 --output-on-failure --no-tests=ignore \
  | tee "$long_root/ctest.log" || status=1
count_skipped "the real-X sessions" "$long_root/ctest.log"
echo "== fuzz targets"
bash fuzz/run_fuzzers.sh || status=1
exit $status
