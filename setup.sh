#!/usr/bin/env bash
# Installs every Debian package the suite needs and builds it: the Release build (g++) in build/,
# and in build-asan/ the AddressSanitizer + UndefinedBehaviorSanitizer build (clang, with the
# standard library's assertions) of the whole tree and of the fuzz targets of the file readers
# (libFuzzer). Every unit is so compiled by both compilers but the benchmark programs, which only
# the Release build compiles (timings under the sanitizers tell nothing); the sanitizer build
# registers the tests of the library, the console programs and the readers with ctest, and builds
# the window programs and the window tests without registering those tests (they run in the
# Release build).
set -euo pipefail
cd "$(dirname "$0")"

# The tests' independent oracles are among these packages, and the tests use every one of them
# unconditionally: a test never builds, runs or skips by what else the machine holds, so the
# same tests run (and the same few skip, docs/DEVELOPING.md) on every machine this script set up.
packages=(
  g++ cmake make
  googletest libgtest-dev libbenchmark-dev
  zlib1g-dev libjpeg-dev
  libsymspg-dev gemmi-dev tao-pegtl-dev python3-gemmi python3-spglib python3-periodictable
  libxy-dev libxy-bin fityk objcryst-fox python3-xrayutilities python3-numpy python3-scipy python3-pymatgen
  gfortran
  clang libclang-rt-14-dev clang-format python3-clang-14
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-svg-dev
  xvfb xauth libgl1-mesa-dri libglu1-mesa-dev libx11-dev openbox xdotool xclip xterm
  ncompress
  python3-pil python3-skimage python3-ezdxf librsvg2-bin ghostscript poppler-utils
  grace
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
# CI sets TARNVALE_WERROR=ON: a warning in the project's code then fails the build.
werror=${TARNVALE_WERROR:-OFF}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARNVALE_WERROR="$werror"
cmake --build build -j "$jobs"
# The sanitizer build needs little optimisation and only line tables for its reports; clang
# builds it so that the same build carries the fuzz targets.
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DTARNVALE_SANITIZE=ON -DTARNVALE_BENCHMARKS=OFF -DTARNVALE_FUZZ=ON -DTARNVALE_WINDOW_PROGRAMS=ON \
  -DTARNVALE_WINDOW_TESTS=OFF \
  -DTARNVALE_WERROR="$werror"
cmake --build build-asan -j "$jobs"
