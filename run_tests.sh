#!/usr/bin/env bash
# Runs every test of the Release build and of the sanitizer build, then each fuzz target of the
# file readers for a bounded time; fails when any test fails or a fuzzer finds a fault.
# The Release tests run with TMPDIR in a long folder name that holds hyphens and dots, so that
# no test or program relies on short or plain temporary paths.
set -uo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
status=0
long_tmp="$PWD/build/test-tmp/a-temporary-folder.with-a-long-name-holding-hyphens/and-a-second-level-as-long-as-the-first-one"
rm -rf "$PWD/build/test-tmp"
mkdir -p "$long_tmp"
for dir in build build-asan; do
  echo "== tests in $dir"
  tmp=${TMPDIR:-/tmp}
  [ "$dir" = build ] && tmp=$long_tmp
  TMPDIR=$tmp ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error || status=1
done
echo "== fuzz targets"
bash fuzz/run_fuzzers.sh 20 || status=1
exit $status
