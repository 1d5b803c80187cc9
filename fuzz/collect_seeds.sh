#!/usr/bin/env bash
# Gathers the real files that seed the fuzz corpora: the suite's own test data and examples, and
# files shipped by Debian packages that the suite did not write. Each seed is copied into
# fuzz/corpus/<target>/ under a name that tells its origin; targets that take a selector byte
# before the file (the pattern, observed-data, integrated-intensity and reflection-list targets)
# get the byte that picks the file's reader. Run once by hand when seeds are added, then
# fuzz/run_deep.sh merges what the fuzzers find. Debian packages that are not installed are
# fetched with apt-get download and unpacked in a temporary folder, never installed.
#   fuzz/collect_seeds.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus="$root/fuzz/corpus"
debs=$(mktemp -d)
trap 'rm -rf "$debs"' EXIT

# The files of a Debian package, unpacked under $debs/<package> (installed files when present).
package_root() {
  local package=$1
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    echo ""
    return
  fi
  if [ ! -d "$debs/$package" ]; then
    (cd "$debs" && apt-get download "$package" >/dev/null 2>&1)
    dpkg-deb -x "$debs/${package}"_*.deb "$debs/$package"
  fi
  echo "$debs/$package"
}

# seed TARGET NAME FILE [SELECTOR-BYTE]
seed() {
  local target=$1 name=$2 file=$3 selector=${4:-}
  mkdir -p "$corpus/$target"
  if [ -n "$selector" ]; then
    { printf "\\$(printf '%03o' "$selector")"; cat "$file"; } >"$corpus/$target/$name"
  else
    cp "$file" "$corpus/$target/$name"
  fi
}

# The suite's test data and examples.
for f in "$root"/tests/data/structures/cif/*.cif; do seed cif "$(basename "$f")" "$f"; done
for f in "$root"/tests/data/structures/*.res "$root"/tests/data/structures/*.ins; do
  seed shelx "$(basename "$f")" "$f"
done
for f in "$root"/tests/data/structures/*.pcr; do seed pcr_crystal "$(basename "$f")" "$f"; done
for f in "$root"/docs/examples/*.xtd; do seed xtd "$(basename "$f")" "$f"; done
for f in "$root"/docs/examples/*.int; do seed integrated_intensities "example_$(basename "$f")" "$f" 0; done
for f in "$root"/docs/examples/*.hkl; do seed reflection_list "example_$(basename "$f")" "$f" 0; done
# Resolution file of time-of-flight banks: selector 119 picks the .irf reader and the
# time-of-flight kind.
seed refinement_data example_tof_banks_irf "$root/docs/examples/tof_banks.irf" 119

# The head of the suite's magnetic space-group database (the text form, selector 0).
head -c 16000 "$root/data/magnetic_data.txt" >"$debs/magnetic_head.txt"
seed magnetic_database docs_magnetic_data_head "$debs/magnetic_head.txt" 0

# Files that no package ships, written in the forms the tests use: the set-up's files beside the
# control file (selectors as in setup_files_fuzzer.cpp), the viewer's plane file, the converter's
# command and buffer files.
text_seed() {
  local target=$1 name=$2 selector=$3 text=$4
  printf '%b' "$text" >"$debs/text_seed"
  seed "$target" "$name" "$debs/text_seed" "$selector"
}
text_seed setup_files cor_pairs 0 "Correction pairs\n10.0 1.02\n20.0 1.01\n40.0 0.99\n80.0 0.97\n"
text_seed setup_files cor_polynomial 1 "Correction polynomial\n1 0 3\n1.0 0.01 -0.0001\n"
text_seed setup_files cor_coefficients 1 "Correction coefficients\n2 1 3\ncoefficients and sigmas\n1.0 0.02 0.5 0.01 0.1 0.005\n"
text_seed setup_files bac_equal_steps 2 "Background\n$(for i in $(seq 1 60); do printf ' %d' $((100 + i)); done)\n"
text_seed setup_files bac_points 3 "Background\n$(for i in $(seq 1 60); do printf '%s %d\\n' "$((10 + i / 20)).$((i % 20 * 5))" $((100 + i)); done)"
text_seed setup_files spr_points 4 "Profile points\n 3 2\nheader 3\nheader 4\n 120.0 118.0 20.0 120.0 10.0 1 2 0.5 0.25\n 130.0 128.0 20.0 130.0 10.05 1 2 0.6 0.3\n 125.0 124.0 20.0 125.0 10.1 2 2 0.7\n"
text_seed setup_files dimensions 5 "MaxPOINT = 2000 ! points\nMaxREFLX = 400 ! reflections\nMaxPARAM = 60 ! parameters\nMaxOVERL = 60 ! overlaps\n"
text_seed setup_files shp_profile 6 "Numerical profile\n 5 1 20.0\n -0.2 0.1\n -0.1 0.5\n 0.0 1.0\n 0.1 0.5\n 0.2 0.1\n"
text_seed setup_files wgt_variances 7 "Variance corrections\n 0 1.0 4\n 10.0 1.0\n 10.5 2.0\n 11.0 2.0\n 12.0 1.0\n"
text_seed setup_files temperature 8 "fuzz.dat TSAMP 295.5\n"
text_seed ed_plane planes "" "! planes\ncamera_constant 2.0\nangular_tolerance 2\nRECIPROCAL_BASES\n1.25 2.0 90 30 C ! centred net\n0.3 0.4 75\n0.5 0.6 80 45\n0.9 1.0 95 P\n0.45 0.5 70 12 L\nend_reciprocal_bases\n"
text_seed felvarin command 0 "phases.buf\nNPATT  2\n!                        IRF-Type    JobType\nIRF_FILE: /irf/d1b.irf     4     1\n!                        Instrm     Integ. Int.\nDAT_FILE: p1.dat     3     0\nIRF_FILE: xray.irf    -1     0\nDAT_FILE: p2.dat    10     1\n"
text_seed felvarin buffer 1 "a.cif\n\n  b b.xtd  \nc.res\n"
text_seed fourier atoms 1 "Fe1 0.11 0.23 0.37\nO1 0.31 0.07 0.19 0.5\n"
{ printf '\000'; cat "$root/docs/examples/fourier/p212121.inp"; printf '\000'; cat "$root/docs/examples/fourier/p212121.fou"; } \
  >"$corpus/fourier/example_p212121_inp_fou"

# CIFs of the Crystallography Open Database in python3-pyobjcryst's test data (CC0).
pyobjcryst=$(package_root python3-pyobjcryst)
for f in "$pyobjcryst"/usr/lib/python3/dist-packages/pyobjcryst/tests/testdata/*.cif; do
  seed cif "pyobjcryst_$(basename "$f")" "$f"
done

# Powder patterns (two-column text) of fityk's samples: the free and x-y-sigma formats of the
# library's reader (selectors 0 and 10), and of the refinement's (0 and 12).
fityk=$(package_root fityk)
for f in "$fityk"/usr/share/fityk/samples/nacl01.dat "$fityk"/usr/share/fityk/samples/SiC_Zn.dat; do
  b=$(basename "$f" .dat)
  seed patterns "fityk_${b}_free" "$f" 0
  seed patterns "fityk_${b}_xys" "$f" 10
  seed refinement_data "fityk_${b}_free" "$f" 0
  seed refinement_data "fityk_${b}_xys" "$f" 12
done
# Pictures: small PNG icons of python-matplotlib-data, and the same pictures written as BMP, PCX and
# JPEG by Pillow (python3-pil).
matplotlib=$(package_root python-matplotlib-data)
for name in home hand; do
  png="$matplotlib/usr/share/matplotlib/mpl-data/images/$name.png"
  seed pictures "matplotlib_$name.png" "$png"
  for ext in bmp pcx jpg; do
    /usr/bin/python3 -c "import sys; from PIL import Image; Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2])" \
      "$png" "$debs/$name.$ext"
    seed pictures "pillow_$name.$ext" "$debs/$name.$ext"
  done
done
# The binary exchange blocks (cell, space group, atoms) as the library's writers write them: the
# target writes its own seed (it needs the sanitizer build: fuzz/run_fuzzers.sh build).
build=${FUZZ_BUILD:-$root/build-asan}
if [ -x "$build/fuzz/fuzz_binary_blocks" ]; then
  mkdir -p "$corpus/binary_blocks"
  TARNVALE_FUZZ_SEED="$corpus/binary_blocks/silicon_blocks" "$build/fuzz/fuzz_binary_blocks"
fi
echo "seeds gathered under $corpus"
