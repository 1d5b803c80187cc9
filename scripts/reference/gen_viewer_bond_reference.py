#!/usr/bin/python3
"""Writes tests/data/viewer3d/bond_cases.txt: for NaCl, rutile and a triclinic fixture, the
lengths of the bonds a bond rule gives, from orbits made with python3-gemmi's symmetry
operations and distances by numpy over the cell translations -1..1.

Run: /usr/bin/python3 scripts/reference/gen_viewer_bond_reference.py
For two different selections every (image, translation, image) pair in range is one bond. For
one selection (the same names) each unordered pair of distinct sites is one bond and an image
with a translate of itself counts for both translations. Lengths are rounded to 0.001 A.
Each case: "STRUCTURE name", "CELL a b c alpha beta gamma", "GROUP symbol|gemmi symbol",
"ATOM label species x y z" lines, then "RULE BOND|CONN name1 name2 min max" with "LENGTH l n".
"""
import collections
import itertools
import os

import gemmi
import numpy as np

STRUCTURES = [
    ("NaCl", (5.64, 5.64, 5.64, 90, 90, 90), "F m -3 m", "F m -3 m",
     [("Na1", "Na", (0, 0, 0)), ("Cl1", "Cl", (0.5, 0.5, 0.5))],
     [("CONN", "Na", "Cl", 0.0, 3.0), ("CONN", "Cl", "Cl", 0.0, 4.0), ("CONN", "Na", "Cl", 3.0, 5.0)]),
    ("rutile", (4.594, 4.594, 2.959, 90, 90, 90), "P 42/m n m", "P 42/m n m",
     [("Ti1", "Ti", (0, 0, 0)), ("O1", "O", (0.3053, 0.3053, 0))],
     [("CONN", "Ti", "O", 1.8, 2.1), ("CONN", "O", "O", 2.0, 3.0), ("BOND", "Ti1", "Ti1", 2.5, 3.6)]),
    ("triclinic", (5.1, 6.2, 7.3, 78, 85, 102), "P -1", "P -1",
     [("Si1", "Si", (0.1, 0.2, 0.3)), ("O1", "O", (0.25, 0.1, 0.45)), ("O2", "O", (0.9, 0.35, 0.2)),
      ("O3", "O", (0.5, 0.5, 0.0))],
     [("CONN", "Si", "O", 0.0, 3.5), ("BOND", "O1", "O2", 0.0, 4.0), ("CONN", "O", "O", 1.0, 3.2)]),
]


def orbit(ops, x):
    out = []
    for op in ops:
        p = np.array(op.apply_to_xyz(list(x)), dtype=float)
        p -= np.floor(p)
        p[np.abs(p - 1) < 1e-9] = 0
        if not any(np.abs((p - q) - np.round(p - q)).sum() < 1e-4 for q in out):
            out.append(p)
    return out


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "viewer3d", "bond_cases.txt")
    shifts = [np.array(t, dtype=float) for t in itertools.product((-1, 0, 1), repeat=3)]
    with open(out, "w") as f:
        f.write("# Bond lengths: orbits by python3-gemmi %s, distances by numpy "
                "(scripts/reference/gen_viewer_bond_reference.py)\n" % gemmi.__version__)
        for name, cell, ours, theirs, atoms, rules in STRUCTURES:
            uc = gemmi.UnitCell(*cell)
            M = np.array(uc.orth.mat.tolist())
            ops = gemmi.SpaceGroup(theirs).operations()
            f.write("STRUCTURE %s\nCELL %s\nGROUP %s|%s\n" % (name, " ".join(map(str, cell)), ours, theirs))
            for lab, sp, x in atoms:
                f.write("ATOM %s %s %.4f %.4f %.4f\n" % ((lab, sp) + tuple(x)))
            for kind, n1, n2, dmin, dmax in rules:
                key = 0 if kind == "CONN" else 1
                a = [(lab, orbit(ops, x)) for lab, sp, x in atoms if (sp, lab)[key] == n1]
                b = [(lab, orbit(ops, x)) for lab, sp, x in atoms if (sp, lab)[key] == n2]
                same = n1 == n2
                pairs, self_pairs = collections.Counter(), collections.Counter()
                for la, pa in a:
                    for lb, pb in b:
                        for ip, p in enumerate(pa):
                            for t in shifts:
                                for iq, q in enumerate(pb):
                                    d = np.linalg.norm(M @ (p - q - t))
                                    if dmin <= d <= dmax and d > 0.01:
                                        length = round(float(d), 3)
                                        if same and la == lb and ip == iq:
                                            self_pairs[length] += 1
                                        else:
                                            pairs[length] += 1
                if same:
                    for k in pairs:
                        assert pairs[k] % 2 == 0
                        pairs[k] //= 2
                pairs.update(self_pairs)
                f.write("RULE %s %s %s %.3f %.3f\n" % (kind, n1, n2, dmin, dmax))
                for length in sorted(pairs):
                    f.write("LENGTH %.3f %d\n" % (length, pairs[length]))


if __name__ == "__main__":
    main()
