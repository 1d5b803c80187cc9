#!/usr/bin/python3
"""Orbits of sites in the cell counted by gemmi, for the atom-file tests.

Regenerate with: /usr/bin/python3 scripts/reference/refinement_final_cell_orbits.py > tests/data/refinement_final/cell_orbits.txt

gemmi applies every operator of the group (centrings included) to the site and keeps the distinct
positions reduced into [0, 1). Line form: symbol | x y z | count | x1 y1 z1 x2 y2 z2 ...
"""
import gemmi

SITES = [
    ("F m -3 m", "F m -3 m", (0, 0, 0)),
    ("F m -3 m", "F m -3 m", (0.25, 0.25, 0.25)),
    ("F m -3 m", "F m -3 m", (0.1, 0.2, 0.3)),
    ("P m -3 m", "P m -3 m", (0.5, 0, 0)),
    ("P 42/m n m", "P 42/m n m", (0.3048, 0.3048, 0)),
    ("I 4/m m m", "I 4/m m m", (0, 0.5, 0.25)),
    ("C 1 2/c 1", "C 1 2/c 1", (0.137, 0.291, 0.413)),
    ("R -3 c", "R -3 c:H", (0.3065, 0, 0.25)),
]


def orbit(ops, xyz):
    images = []
    for op in ops:
        p = [v % 1.0 for v in op.apply_to_xyz(list(xyz))]
        p = [0.0 if abs(v - 1.0) < 1e-6 else v for v in p]
        if not any(all(min(abs(a - b), 1 - abs(a - b)) < 1e-4 for a, b in zip(p, q)) for q in images):
            images.append(p)
    return images


for symbol, name, xyz in SITES:
    images = orbit(list(gemmi.find_spacegroup_by_name(name).operations()), xyz)
    positions = " ".join(f"{v:.6f}" for p in images for v in p)
    print(f"{symbol} | {xyz[0]:.6f} {xyz[1]:.6f} {xyz[2]:.6f} | {len(images)} | {positions}")
