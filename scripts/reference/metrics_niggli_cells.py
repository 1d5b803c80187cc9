#!/usr/bin/python3
"""Reference Niggli cells from spglib (Debian's python3-spglib), cross-checked with gemmi
(python3-gemmi), for the Niggli-reduction tests.

Each lattice is given by three basis vectors (rows, Cartesian, angstrom), often a skewed basis
of a simple lattice; the script writes its cell parameters and those of its Niggli cell.
Regenerate with:  /usr/bin/python3 scripts/reference/metrics_niggli_cells.py > tests/data/metrics/niggli_cells.tsv
"""
import math

import gemmi
import numpy as np
import spglib


def basis(a, b, c, al, be, ga):
    """Rows a, b, c of a cell given by its parameters (x along a, y in the ab-plane)."""
    ca, cb, cg = (math.cos(math.radians(x)) for x in (al, be, ga))
    sg = math.sin(math.radians(ga))
    cx = cb
    cy = (ca - cb * cg) / sg
    cz = math.sqrt(1.0 - cx * cx - cy * cy)
    return np.array([[a, 0, 0], [b * cg, b * sg, 0], [c * cx, c * cy, c * cz]])


def parameters(rows):
    a, b, c = (np.linalg.norm(v) for v in rows)
    ang = lambda u, v: math.degrees(math.acos(np.dot(u, v) / (np.linalg.norm(u) * np.linalg.norm(v))))
    return [a, b, c, ang(rows[1], rows[2]), ang(rows[0], rows[2]), ang(rows[0], rows[1])]


def skew(rows, m):
    return np.array(m, dtype=float) @ rows


HALF_F = [[0.5, 0, 0.5], [0.5, 0.5, 0], [0, 0.5, 0.5]]
HALF_I = [[1, 0, 0], [0, 1, 0], [0.5, 0.5, 0.5]]
HALF_C = [[0.5, 0.5, 0], [-0.5, 0.5, 0], [0, 0, 1]]
HALF_A = [[1, 0, 0], [0, 0.5, 0.5], [0, -0.5, 0.5]]
OBVERSE = [[2 / 3, 1 / 3, 1 / 3], [-1 / 3, 1 / 3, 1 / 3], [-1 / 3, -2 / 3, 1 / 3]]
SKEW_1 = [[1, 1, 0], [0, 1, 0], [0, 1, 1]]
SKEW_2 = [[1, 0, 0], [2, 1, 0], [-1, 3, 1]]
SKEW_3 = [[0, 1, 0], [1, 0, 1], [1, 1, 2]]

LATTICES = [
    ("cubic P", basis(5, 5, 5, 90, 90, 90)),
    ("cubic P skewed", skew(basis(5, 5, 5, 90, 90, 90), SKEW_2)),
    ("cubic F primitive", skew(basis(5, 5, 5, 90, 90, 90), HALF_F)),
    ("cubic I primitive", skew(basis(5, 5, 5, 90, 90, 90), HALF_I)),
    ("cubic I skewed", skew(skew(basis(5, 5, 5, 90, 90, 90), HALF_I), SKEW_1)),
    ("rhombohedral 60", basis(4, 4, 4, 60, 60, 60)),
    ("rhombohedral 80", basis(5, 5, 5, 80, 80, 80)),
    ("rhombohedral 100", basis(5, 5, 5, 100, 100, 100)),
    ("hexagonal R obverse", skew(basis(5, 5, 12, 90, 90, 120), OBVERSE)),
    ("hexagonal 120", basis(4, 4, 7, 90, 90, 120)),
    ("hexagonal 60", basis(4, 4, 7, 90, 90, 60)),
    ("hexagonal skewed", skew(basis(4, 4, 7, 90, 90, 120), SKEW_3)),
    ("tetragonal P", basis(4, 4, 7, 90, 90, 90)),
    ("tetragonal I", skew(basis(4, 4, 7, 90, 90, 90), HALF_I)),
    ("tetragonal I flat", skew(basis(6, 6, 3, 90, 90, 90), HALF_I)),
    ("orthorhombic P", basis(4, 6, 7, 90, 90, 90)),
    ("orthorhombic P reordered", basis(7, 4, 6, 90, 90, 90)),
    ("orthorhombic C", skew(basis(4, 6, 7, 90, 90, 90), HALF_C)),
    ("orthorhombic A", skew(basis(4, 6, 7, 90, 90, 90), HALF_A)),
    ("orthorhombic I", skew(basis(4, 6, 7, 90, 90, 90), HALF_I)),
    ("orthorhombic F", skew(basis(4, 6, 7, 90, 90, 90), HALF_F)),
    ("monoclinic P", basis(4, 5, 7, 90, 100, 90)),
    ("monoclinic C", skew(basis(6, 4, 7, 90, 100, 90), HALF_C)),
    ("monoclinic P skewed", skew(basis(4, 5, 7, 90, 100, 90), SKEW_2)),
    ("triclinic 3-4-5", basis(3, 4, 5, 100, 110, 120)),
    ("triclinic 5-6-7", basis(5, 6, 7, 80, 95, 110)),
    ("triclinic acute", basis(4.8, 7.9, 11.3, 71.2, 66.9, 82.4)),
    ("triclinic skewed", skew(basis(4.8, 7.9, 11.3, 71.2, 66.9, 82.4), SKEW_3)),
    ("equal edges 90 60", basis(5, 5, 5, 90, 90, 60)),
    ("equal edges 60 90", basis(5, 5, 5, 60, 90, 90)),
    ("equal edges 90 120 120", basis(5, 5, 5, 90, 120, 120)),
    ("two equal edges", basis(5, 5, 6, 80, 100, 90)),
    ("pseudo-hexagonal", basis(5, 5.05, 5.2, 90, 90, 60.3)),
    ("elongated", skew(basis(1, 1.2, 1.5, 90, 90, 90), [[1, 0, 0], [12, 1, 0], [0, 0, 1]])),
    ("elongated 40", skew(basis(1, 1.2, 1.5, 90, 90, 90), [[1, 0, 0], [40, 1, 0], [3, 0, 1]])),
]

print("# name\ta\tb\tc\talpha\tbeta\tgamma\tNiggli a\tb\tc\talpha\tbeta\tgamma")
for name, rows in LATTICES:
    given = parameters(rows)
    reduced = parameters(spglib.niggli_reduce(rows, eps=1e-5))
    gv = gemmi.GruberVector(gemmi.UnitCell(*given), "P")
    gv.niggli_reduce(1e-9)
    cross = gv.cell_parameters()
    for x, y in zip(reduced, cross):
        assert abs(x - y) < 1e-4, (name, reduced, cross)
    print(name + "\t" + "\t".join("%.9g" % v for v in given + reduced))
