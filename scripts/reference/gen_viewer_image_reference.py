#!/usr/bin/python3
"""Writes tests/data/viewer3d/atom_images.txt: for a table of space groups and sites, the orbit
of the site in the unit cell made with python3-gemmi's symmetry operations, every coordinate
reduced into [0, 1) and images equal modulo a lattice translation counted once.

Run: /usr/bin/python3 scripts/reference/gen_viewer_image_reference.py
Each case is a line "CASE <symbol for the library>|<x> <y> <z>|<multiplicity>" followed by one
line per image.
"""
import os

import gemmi

# (symbol the library takes, symbol gemmi takes, site)
CASES = [
    ("P 1", "P 1", (0.0, 0.0, 0.0)),
    ("P 1", "P 1", (0.3, 0.2, 0.1)),
    ("P -1", "P -1", (0.0, 0.0, 0.0)),
    ("P -1", "P -1", (0.5, 0.0, 0.5)),
    ("P -1", "P -1", (0.2, 0.3, 0.4)),
    ("P 21/c", "P 1 21/c 1", (0.1, 0.2, 0.3)),
    ("P 21/c", "P 1 21/c 1", (0.0, 0.0, 0.0)),
    ("P 21/c", "P 1 21/c 1", (0.5, 0.0, 0.0)),
    ("F m -3 m", "F m -3 m", (0.0, 0.0, 0.0)),
    ("F m -3 m", "F m -3 m", (0.5, 0.5, 0.5)),
    ("F m -3 m", "F m -3 m", (0.25, 0.25, 0.25)),
    ("F m -3 m", "F m -3 m", (0.1, 0.2, 0.3)),
    ("P m -3 m", "P m -3 m", (0.5, 0.0, 0.0)),
    ("P m -3 m", "P m -3 m", (0.0, 0.5, 0.5)),
    ("P 42/m n m", "P 42/m n m", (0.0, 0.0, 0.0)),
    ("P 42/m n m", "P 42/m n m", (0.3053, 0.3053, 0.0)),
    ("P 63/m m c", "P 63/m m c", (1 / 3, 2 / 3, 0.25)),
    ("P 63/m m c", "P 63/m m c", (0.0, 0.0, 0.0)),
    ("P 63/m m c", "P 63/m m c", (0.1, 0.25, 0.6)),
    ("R -3 m", "R -3 m:H", (0.0, 0.0, 0.5)),
    ("R -3 m", "R -3 m:H", (0.0, 0.0, 0.1)),
    ("I a -3 d", "I a -3 d", (0.125, 0.0, 0.25)),
    ("C 2/c", "C 1 2/c 1", (0.0, 0.3, 0.25)),
    ("C 2/c", "C 1 2/c 1", (0.11, 0.22, 0.33)),
]


def reduce(v):
    return [x - int(x // 1) for x in v]


def same(a, b):
    return sum(abs((x - y) - round(x - y)) for x, y in zip(a, b)) < 1e-4


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "viewer3d", "atom_images.txt")
    with open(out, "w") as f:
        f.write("# Orbits by python3-gemmi " + gemmi.__version__ + " (scripts/reference/gen_viewer_image_reference.py)\n")
        for ours, theirs, site in CASES:
            ops = gemmi.SpaceGroup(theirs).operations()
            images = []
            for op in ops:
                p = reduce(op.apply_to_xyz(list(site)))
                p = [0.0 if abs(x - 1) < 1e-9 else x for x in p]
                if not any(same(p, q) for q in images):
                    images.append(p)
            f.write("CASE %s|%.6f %.6f %.6f|%d\n" % ((ours,) + tuple(site) + (len(images),)))
            for p in images:
                f.write("%.6f %.6f %.6f\n" % tuple(p))


if __name__ == "__main__":
    main()
