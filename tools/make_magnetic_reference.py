#!/usr/bin/python3
"""Reference radial integrals <j0>, <j2>, <j4>, <j6> of the magnetic ions from
python3-periodictable, an independent transcription of P. J. Brown's tables (International
Tables for Crystallography Vol. C, section 4.4.5), used only to check the library's tables.

Each line: order, ion label (as in the <j2> table: symbol and charge digit), then the integral at
the sin(theta)/lambda values of the header line, evaluated by periodictable (Q = 4 pi s).

    /usr/bin/python3 tools/make_magnetic_reference.py > tests/data/scattering/magnetic_form_reference.txt
"""
import math

import periodictable

S_VALUES = [0.0, 0.1, 0.2, 0.3, 0.5, 0.8]


def main():
    print("# <jl>(s) from python3-periodictable %s" % periodictable.__version__)
    print("# s = sin(theta)/lambda (1/angstrom): " + " ".join("%g" % s for s in S_VALUES))
    q = [4.0 * math.pi * s for s in S_VALUES]
    for el in periodictable.elements:
        ff = getattr(el, "magnetic_ff", None)
        if not ff:
            continue
        for charge in sorted(ff):
            m = ff[charge]
            label = "%s%d" % (el.symbol.upper(), charge)
            for order, name in ((0, "j0_Q"), (2, "j2_Q"), (4, "j4_Q"), (6, "j6_Q")):
                try:
                    values = getattr(m, name)(q)
                except (AttributeError, TypeError):
                    continue
                if values is None or not any(abs(v) > 0 for v in values[1:]):
                    continue
                print("%d %-4s " % (order, label) + " ".join("%.6f" % v for v in values))


if __name__ == "__main__":
    main()
