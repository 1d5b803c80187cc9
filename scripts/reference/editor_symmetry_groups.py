#!/usr/bin/python3
"""Generates tests/data/editor/symmetry_groups.txt, the reference of the symmetry dialog's
automatic mode: for each of the 230 space-group types in its standard setting, the symbol (with its origin choice or axes), the
number of all operators, the Laue class and the coset representatives of the group modulo its
lattice centrings, as python3-gemmi gives them.

Run: /usr/bin/python3 scripts/reference/editor_symmetry_groups.py
Each line: number|Hermann-Mauguin symbol|multiplicity|Laue class|op;op;...
"""
import os

import gemmi


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "editor", "symmetry_groups.txt")
    with open(out, "w") as f:
        f.write("# number|symbol|multiplicity|laue|coset representatives modulo centrings (gemmi %s)\n" % gemmi.__version__)
        for n in range(1, 231):
            sg = gemmi.find_spacegroup_by_number(n)
            ops = sg.operations()
            triplets = [op.triplet() for op in ops.sym_ops]
            f.write("%d|%s|%d|%s|%s\n" % (n, sg.xhm(), len(ops), sg.laue_str(), ";".join(triplets)))


if __name__ == "__main__":
    main()
