#!/usr/bin/python3
"""Reference radial integrals <j0>, <j2>, <j4>, <j6> of the magnetic ions, evaluated with numpy
from the published Gaussian-expansion coefficients of the data file
magnetic_form_factors.tsv (P. J. Brown, International Tables for Crystallography Vol. C (2006),
section 4.4.5, Tables 4.4.5.1-4.4.5.8; the 5d ions of K. Kobayashi, T. Nagao & M. Ito, Acta
Cryst. A67 (2011) 473-480), used only to check the library's tables and their evaluation.

    <j0>(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D
    <jl>(s) = s^2 (the same sum), l = 2, 4, 6
(the 5d rows: a fourth Gaussian D exp(-d s^2) and the constant E), s = sin(theta)/lambda.

Each line: order, ion label (symbol in upper case and charge digit, as in the <j2> table), then
the integral at the s values of the header line.

    /usr/bin/python3 scripts/reference/make_magnetic_reference.py [<magnetic_form_factors.tsv>] \\
        > tests/data/scattering/magnetic_form_reference.txt

The data file defaults to scripts/generate/tables/magnetic_form_factors.tsv.
"""
import csv
import sys
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parents[2]
DEFAULT_TSV = ROOT / "scripts" / "generate" / "tables" / "magnetic_form_factors.tsv"
S_VALUES = np.array([0.0, 0.1, 0.2, 0.3, 0.5, 0.8])


def value(text):
    return float(text) if text.strip() else 0.0


def radial_integral(row, s):
    s2 = s * s
    pairs = [(row["A"], row["a"]), (row["B"], row["b"]), (row["C"], row["c"])]
    five_d = bool(row["d"].strip() or row["E"].strip())
    if five_d:
        pairs.append((row["D"], row["d"]))
        constant = value(row["E"])
    else:
        constant = value(row["D"])
    total = np.full_like(s, constant)
    for amplitude, exponent in pairs:
        total += value(amplitude) * np.exp(-value(exponent) * s2)
    return total if row["order"] == "0" else s2 * total


def main():
    if len(sys.argv) > 2:
        sys.exit(__doc__)
    path = Path(sys.argv[1]) if len(sys.argv) == 2 else DEFAULT_TSV
    with path.open(encoding="utf-8") as f:
        rows = list(csv.DictReader((line for line in f if not line.startswith("#")), delimiter="\t"))
    print("# <jl>(s) evaluated from magnetic_form_factors.tsv (International Tables Vol. C, 4.4.5)")
    print("# s = sin(theta)/lambda (1/angstrom): " + " ".join("%g" % s for s in S_VALUES))
    for row in rows:
        label = "%s%s" % (row["ion"].upper(), row["charge"])
        values = radial_integral(row, S_VALUES)
        print("%s %-4s " % (row["order"], label) + " ".join("%.6f" % v for v in values))


if __name__ == "__main__":
    main()
