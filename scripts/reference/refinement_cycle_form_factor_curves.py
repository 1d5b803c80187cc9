#!/usr/bin/python3
"""Reference X-ray form-factor curves for the Gaussian form-factor fit tests.

Writes tests/data/refinement_cycle/form_factor_curves.txt: for C, O and Fe, 30 points
sin(theta)/lambda = 0.00, 0.05, ..., 1.45 with f0 from gemmi's International Tables
(Vol. C, Table 6.1.1.4) four-Gaussian coefficients.

Regenerate with: /usr/bin/python3 scripts/reference/refinement_cycle_form_factor_curves.py
"""
import os

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "data", "refinement_cycle", "form_factor_curves.txt")


def main():
    lines = ["# element  n  then n lines: sin(theta)/lambda  f0 (gemmi it92, International Tables Vol. C)"]
    for name in ("C", "O", "Fe"):
        coef = gemmi.Element(name).it92
        points = [0.05 * i for i in range(30)]
        lines.append("%s %d" % (name, len(points)))
        for s in points:
            lines.append("%.4f %.6f" % (s, coef.calculate_sf(s * s)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
