#!/usr/bin/python3
"""Cell contents of small structures counted by gemmi, for the composition tests.

Regenerate with: /usr/bin/python3 scripts/reference/refinement_final_cell_contents.py > tests/data/refinement_final/cell_contents.txt

Each structure: its Hermann-Mauguin symbol (gemmi's name in brackets for a setting), then its
atoms (species name, x, y, z). gemmi expands every atom by all operators of the group, centrings
included, and counts the distinct positions in the cell per element.
Line form: symbol | species x y z ; ... | element count ...
"""
import gemmi

STRUCTURES = [
    ("F m -3 m", "F m -3 m", [("NA1+", 0, 0, 0), ("CL1-", 0.5, 0.5, 0.5)]),
    ("P 42/m n m", "P 42/m n m", [("TI4+", 0, 0, 0), ("O2-", 0.3048, 0.3048, 0)]),
    ("R -3 c", "R -3 c:H", [("AL3+", 0, 0, 0.3521), ("O2-", 0.3065, 0, 0.25)]),
    ("P m -3 m", "P m -3 m", [("SR2+", 0, 0, 0), ("TI4+", 0.5, 0.5, 0.5), ("O2-", 0.5, 0.5, 0)]),
    ("P m -3 m", "P m -3 m", [("FE2+", 0, 0, 0), ("FE3+", 0.5, 0.5, 0.5), ("O2-", 0.5, 0, 0)]),
    ("P 63/m m c", "P 63/m m c", [("ZN", 1 / 3, 2 / 3, 0), ("O", 1 / 3, 2 / 3, 0.382)]),
]


def element_of(species):
    letters = ""
    for c in species:
        if not c.isalpha() or len(letters) == 2:
            break
        letters += c
    return gemmi.Element(letters).name


def distinct_images(ops, xyz):
    images = []
    for op in ops:
        p = [v % 1.0 for v in op.apply_to_xyz(list(xyz))]
        if not any(sum(min(abs(a - b), 1 - abs(a - b)) for a, b in zip(p, q)) < 1e-4 for q in images):
            images.append(p)
    return len(images)


for symbol, gemmi_name, atoms in STRUCTURES:
    ops = list(gemmi.find_spacegroup_by_name(gemmi_name).operations())
    counts = {}
    for species, x, y, z in atoms:
        e = element_of(species)
        counts[e] = counts.get(e, 0) + distinct_images(ops, (x, y, z))
    atom_text = " ; ".join(f"{s} {x:.6f} {y:.6f} {z:.6f}" for s, x, y, z in atoms)
    content = " ".join(f"{e} {n}" for e, n in counts.items())
    print(f"{symbol} | {atom_text} | {content}")
