#!/usr/bin/python3
"""Orders of the little co-groups of k for the 230 space groups, counted with spglib.

For every space group in its standard setting (hexagonal axes for the rhombohedral groups) and
every propagation vector k whose components are taken from {0, 1/4, -1/4, 1/3, -1/3, 1/2, -1/2,
1}, the order of the little co-group is the number of distinct rotations R of the group for which
k.R - k is a vector of the reciprocal lattice of the centred lattice (an integer vector whose
product with every centring translation is an integer).

Output, one line per group: the group number, then the 512 orders of the k vectors in the order
k1 slowest, k3 fastest over the component list above, each order written as the character
chr(48 + order).

Regenerate with:  /usr/bin/python3 scripts/reference/make_wendral_little_cogroup_reference.py \
                      > tests/data/wendral/little_cogroup_orders.txt
"""
import itertools
from fractions import Fraction

import numpy as np
import spglib

COMPONENTS = [Fraction(0), Fraction(1, 4), Fraction(-1, 4), Fraction(1, 3), Fraction(-1, 3),
              Fraction(1, 2), Fraction(-1, 2), Fraction(1)]


def standard_hall_numbers():
    chosen = {}
    for hall in range(1, 531):
        t = spglib.get_spacegroup_type(hall)
        number = t.number if hasattr(t, "number") else t["number"]
        choice = t.choice if hasattr(t, "choice") else t["choice"]
        if number not in chosen:
            chosen[number] = (hall, choice)
        elif chosen[number][1] == "R" and choice == "H":
            chosen[number] = (hall, choice)
    return {n: h for n, (h, _) in chosen.items()}


def main():
    print("# Little co-group orders of k for the 230 space groups (spglib %s); see the generator"
          % spglib.__version__)
    print("# script scripts/reference/make_wendral_little_cogroup_reference.py for the layout.")
    halls = standard_hall_numbers()
    for number in range(1, 231):
        sym = spglib.get_symmetry_from_database(halls[number])
        rotations, translations = sym["rotations"], sym["translations"]
        identity = np.eye(3, dtype=int)
        centrings = [t for r, t in zip(rotations, translations) if (r == identity).all()]
        distinct = []
        for r in rotations:
            if not any((r == d).all() for d in distinct):
                distinct.append(r)
        orders = []
        for k in itertools.product(COMPONENTS, repeat=3):
            count = 0
            for r in distinct:
                dk = [sum(k[i] * int(r[i][j]) for i in range(3)) - k[j] for j in range(3)]
                if any(x.denominator != 1 for x in dk):
                    continue
                ok = True
                for t in centrings:
                    dot = sum(float(dk[j]) * t[j] for j in range(3))
                    if abs(dot - round(dot)) > 1e-6:
                        ok = False
                if ok:
                    count += 1
            orders.append(chr(48 + count))
        print(number, "".join(orders))


main()
