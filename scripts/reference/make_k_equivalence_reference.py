#!/usr/bin/python3
"""Whether a propagation vector K is equivalent to -K in each centred lattice, for the tests.

Regenerate with: /usr/bin/python3 scripts/reference/make_k_equivalence_reference.py > tests/data/refinement_setup/k_equivalence_reference.txt

K is equivalent to -K when 2K belongs to the reciprocal lattice: in the conventional reciprocal
basis, 2K is a vector of integers whose scalar product with every centring translation of the
direct lattice is an integer.
Columns: lattice letter, kx ky kz, flag (1 equivalent, 0 not).
"""
import numpy as np

CENTRINGS = {
    "P": [],
    "A": [(0, 0.5, 0.5)],
    "B": [(0.5, 0, 0.5)],
    "C": [(0.5, 0.5, 0)],
    "I": [(0.5, 0.5, 0.5)],
    "F": [(0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0)],
    "R": [(2 / 3, 1 / 3, 1 / 3), (1 / 3, 2 / 3, 2 / 3)],
}
VECTORS = [
    (0.5, 0, 0), (0, 0.5, 0), (0, 0, 0.5), (0.5, 0.5, 0), (0.5, 0, 0.5), (0, 0.5, 0.5), (0.5, 0.5, 0.5),
    (1, 0, 0), (0, 0, 1), (1, 1, 1), (0.25, 0, 0), (1 / 3, 1 / 3, 0), (0, 0, 1.5), (0.5, 0.5, 1), (1, 0, 0.5),
    (0, 0, 0), (0.1234, 0, 0), (1.5, 0.5, 0),
]


def integral(x):
    return np.all(np.abs(x - np.round(x)) < 1e-4)


print("# K equivalent to -K by centring (scripts/reference/make_k_equivalence_reference.py)")
for letter, translations in CENTRINGS.items():
    for k in VECTORS:
        two_k = 2 * np.array(k, float)
        ok = integral(two_k) and all(integral(two_k @ np.array(t)) for t in translations)
        print(letter, " ".join(f"{v:.6f}" for v in k), int(ok))
