#!/usr/bin/python3
"""Niggli cells of a table of monoclinic and triclinic cells, by spglib, for the tests of the
indexing program's reduced cell: each line gives the cell (a b c alpha beta gamma), then the
Niggli cell's edge lengths sorted ascending and its volume.

Regenerate with:  /usr/bin/python3 scripts/reference/make_pravik_niggli_reference.py tests/data/indexing/niggli_reference.txt
"""
import math
import sys

import numpy as np
import spglib

CELLS = [
    (10.0, 5.0, 6.0, 90.0, 120.0, 90.0),
    (5.0, 6.0, 7.0, 80.0, 85.0, 70.0),
    (5.0, 6.0, 7.0, 80.0, 81.0, 102.0),
    (12.872, 9.370, 7.085, 90.0, 115.9, 90.0),
    (6.83, 18.82, 10.39, 90.0, 106.4, 90.0),
    (9.958, 7.992, 8.212, 104.37, 90.13, 102.89),
    (7.1262, 7.852, 5.5724, 89.99, 101.11, 106.03),
    (4.0, 9.0, 5.0, 90.0, 140.0, 90.0),
    (8.0, 8.5, 12.0, 60.0, 70.0, 80.0),
    (6.0, 7.0, 15.0, 90.0, 100.0, 90.0),
]


def lattice(a, b, c, al, be, ga):
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    va = [a, 0.0, 0.0]
    vb = [b * math.cos(ga), b * math.sin(ga), 0.0]
    cx = c * math.cos(be)
    cy = c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    vc = [cx, cy, math.sqrt(c * c - cx * cx - cy * cy)]
    return np.array([va, vb, vc])


def main(out):
    with open(out, "w") as f:
        f.write("# a b c alpha beta gamma | Niggli edges ascending | volume (spglib %s)\n" % spglib.__version__.split(".")[0])
        for cell in CELLS:
            reduced = spglib.niggli_reduce(lattice(*cell), eps=1e-5)
            edges = sorted(float(np.linalg.norm(v)) for v in reduced)
            volume = abs(float(np.linalg.det(reduced)))
            f.write("%s  %s  %.4f\n" % (" ".join("%g" % x for x in cell), " ".join("%.5f" % e for e in edges), volume))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/data/indexing/niggli_reference.txt")
