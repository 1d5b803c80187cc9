#!/usr/bin/python3
"""Satellite input files for the propagation-vector search, computed with numpy.

For a parent cell, its lattice centring and a known propagation vector k, the satellite
lengths S = |H - k| (1/d) of the parent reflections H are computed with numpy from the
reciprocal metric; the smallest distinct ones are converted to 2theta for a wavelength and
written as a 2THETA_LIST. The search run on such a file must give k first with R near 0.

Writes docs/examples/sombrix/<name>.sat and tests/data/sombrix/<name>.k (the known k).
Run with Debian's python3: /usr/bin/python3 scripts/examples/make_sombrix_example.py
"""
import os

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

CASES = [
    # name, lattice letter, cell, k, wavelength, k range, divisions, number of satellites
    ("monoclinic_p", "P", (5.1, 7.3, 6.2, 90.0, 103.4, 90.0), (0.3, 0.0, 0.2), 1.54,
     (0.0, 0.5, 0.0, 0.5, 0.0, 0.5), (10, 10, 10), 8),
    ("orthorhombic_c", "C", (5.4, 9.1, 7.7, 90.0, 90.0, 90.0), (0.0, 0.35, 0.15), 1.54,
     (0.0, 0.5, 0.0, 0.5, 0.0, 0.5), (10, 10, 10), 8),
]

CENTRING = {
    "P": lambda h, k, l: True,
    "C": lambda h, k, l: (h + k) % 2 == 0,
    "I": lambda h, k, l: (h + k + l) % 2 == 0,
}


def reciprocal_metric(cell):
    a, b, c, al, be, ga = cell
    ca, cb, cg = np.cos(np.radians([al, be, ga]))
    g = np.array([[a * a, a * b * cg, a * c * cb], [a * b * cg, b * b, b * c * ca], [a * c * cb, b * c * ca, c * c]])
    return np.linalg.inv(g)


def satellites(cell, letter, k, count):
    gstar = reciprocal_metric(cell)
    rng = range(-8, 9)
    hkl = np.array([(h, kk, l) for h in rng for kk in rng for l in rng if CENTRING[letter](h, kk, l)], dtype=float)
    d = hkl - np.array(k)
    s = np.sqrt(np.einsum("ij,jk,ik->i", d, gstar, d))
    parents = np.sqrt(np.einsum("ij,jk,ik->i", hkl, gstar, hkl))
    values = []
    for v in np.sort(s):
        # distinct satellites, apart from one another and from every parent reflection
        if values and v - values[-1] < 0.003:
            continue
        if np.min(np.abs(parents - v)) < 0.003:
            continue
        values.append(v)
        if len(values) == count:
            break
    return values


def main():
    examples = os.path.join(ROOT, "docs", "examples", "sombrix")
    data = os.path.join(ROOT, "tests", "data", "sombrix")
    os.makedirs(examples, exist_ok=True)
    os.makedirs(data, exist_ok=True)
    for name, letter, cell, k, lam, krange, div, count in CASES:
        s = satellites(cell, letter, k, count)
        two_theta = [2.0 * np.degrees(np.arcsin(lam * v / 2.0)) for v in s]
        with open(os.path.join(examples, name + ".sat"), "w") as f:
            f.write("! Satellites of k = (%g, %g, %g), computed with numpy\n" % k)
            f.write("TITLE %s satellites\n" % name.replace("_", " "))
            f.write("SPGR %s\n" % letter)
            f.write("CELL %s\n" % " ".join("%.4f" % x for x in cell))
            f.write("CWTOL %.4f 0.05\n" % lam)
            f.write("NSOL 5\n")
            f.write("K_RANGE %s\n" % " ".join("%.3f" % x for x in krange))
            f.write("K_DIV %d %d %d\n" % div)
            f.write("2THETA_LIST %d\n" % len(two_theta))
            for t in two_theta:
                f.write("%10.4f\n" % t)
        with open(os.path.join(data, name + ".k"), "w") as f:
            f.write("%.6f %.6f %.6f\n" % k)


if __name__ == "__main__":
    main()
