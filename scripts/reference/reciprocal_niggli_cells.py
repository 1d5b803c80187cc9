#!/usr/bin/python3
"""Reference Niggli cells for the viewer's cell classification tests.

Each input cell is reduced by spglib (an independent implementation of the Niggli reduction);
the reduced parameters are written one cell a line: the input a b c alpha beta gamma, then the
reduced a b c alpha beta gamma.  Run:  /usr/bin/python3 scripts/reference/reciprocal_niggli_cells.py
> tests/data/reciprocal_niggli_cells.txt
"""
import numpy as np
import spglib

CELLS = [
    (5.1, 6.3, 7.4, 103.2, 96.7, 111.9),
    (7.7, 8.1, 9.9, 64.3, 78.5, 82.1),
    (4.9, 10.2, 6.6, 78.1, 118.6, 95.3),
    (5.83, 7.21, 9.64, 77.3, 84.1, 69.5),
]


def lattice(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    ax = np.array([a, 0.0, 0.0])
    bx = np.array([b * np.cos(ga), b * np.sin(ga), 0.0])
    cx = c * np.cos(be)
    cy = c * (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)
    cz = np.sqrt(c * c - cx * cx - cy * cy)
    return np.array([ax, bx, [cx, cy, cz]])


def parameters(m):
    a, b, c = (np.linalg.norm(v) for v in m)
    ang = lambda u, v: np.degrees(np.arccos(np.dot(u, v) / np.linalg.norm(u) / np.linalg.norm(v)))
    return a, b, c, ang(m[1], m[2]), ang(m[0], m[2]), ang(m[0], m[1])


print("# a b c alpha beta gamma -> Niggli a b c alpha beta gamma (spglib %s)" % spglib.__version__)
for cell in CELLS:
    reduced = spglib.niggli_reduce(lattice(*cell), eps=1e-5)
    print(" ".join("%.4f" % x for x in cell), " ".join("%.5f" % x for x in parameters(reduced)))
