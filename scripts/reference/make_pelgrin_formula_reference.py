#!/usr/bin/python3
"""Element counts of chemical formulas as periodictable's formula parser gives them, the
reference of Pelgrin's formula decoder.

Regenerate with:  /usr/bin/python3 scripts/reference/make_pelgrin_formula_reference.py
"""
import os

import periodictable

FORMULAS = ["Ca(OH)2", "(NH4)2SO4", "P(C6H5)3", "H2.5O", "CH3COOH", "Co", "CO", "TiO2",
            "Ti2.000O4.000", "C8H9NO2", "K2(PtCl6)", "Mg(Al(SiO4))2", "Ba0.5Sr0.5TiO3",
            "Fe3(PO4)2(H2O)8", "(CH3)4N"]

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "pelgrin", "formulas.txt")


def main():
    with open(OUT, "w") as out:
        out.write("# formula, then element:count pairs from periodictable's formula parser;"
                  " made by scripts/reference/make_pelgrin_formula_reference.py\n")
        for text in FORMULAS:
            atoms = periodictable.formula(text).atoms
            pairs = " ".join("%s:%.6g" % (str(el), n) for el, n in sorted(atoms.items(), key=lambda a: str(a[0])))
            out.write("%s %s\n" % (text, pairs))


if __name__ == "__main__":
    main()
