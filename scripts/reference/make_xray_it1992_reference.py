#!/usr/bin/python3
"""Reference X-ray form factors of every species of cctbx's copy of International Tables for
Crystallography Vol. C, Table 6.1.1.4 (python3-cctbx, cctbx.eltbx.xray_scattering.it1992): the
neutral atoms, the ions (O2- among them) and valence carbon and silicon.

Each line: the species as the X-ray table labels it (lower case, "ca+2", "o-2", "siv"), Z, the nine
coefficients a1..a4, b1..b4, c with the digits the table prints (cctbx stores them in single
precision: six significant digits give them back), then f(s) as cctbx evaluates it (at_stol) at
the sin(theta)/lambda values of the header line. cctbx's "Hiso" (hydrogen of a spherical fit,
which the program's table does not hold) is left out.

    /usr/bin/python3 scripts/reference/make_xray_it1992_reference.py > tests/data/scattering/xray_it1992_reference.txt
"""
import re

import gemmi
from cctbx.eltbx import xray_scattering

S_VALUES = [0.0, 0.1, 0.25, 0.5, 1.0, 2.0]


def main():
    print("# Written by scripts/reference/make_xray_it1992_reference.py: X-ray form factors of every species of "
          "python3-cctbx's it1992 (International Tables Vol. C "
          "Table 6.1.1.4) but Hiso")
    print("# s = sin(theta)/lambda (1/angstrom): " + " ".join("%g" % s for s in S_VALUES))
    print("# label Z a1 a2 a3 a4 b1 b2 b3 b4 c, then f at each s")
    for entry in xray_scattering.it1992_iterator():
        m = re.fullmatch(r"([A-Z][a-z]?)(\d[+-]|val)?", entry.label())
        if not m:
            continue
        symbol, charge = m.group(1), m.group(2)
        fit = xray_scattering.it1992(entry.label(), True).fetch()
        coefficients = list(fit.array_of_a()) + list(fit.array_of_b()) + [fit.c()]
        suffix = "" if charge is None else "v" if charge == "val" else charge[1] + charge[0]
        label = symbol.lower() + suffix
        z = gemmi.Element(symbol).atomic_number
        values = [fit.at_stol(s) for s in S_VALUES]
        print("%-4s %2d " % (label, z) + " ".join("%.6g" % v for v in coefficients) + "  " +
              " ".join("%.6f" % v for v in values))


if __name__ == "__main__":
    main()
