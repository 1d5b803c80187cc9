#!/usr/bin/python3
"""Generates tests/data/editor/relation_codes.txt: random refinement codes of the atom values of a
three-atom phase and, grouped independently with numpy by parameter number (nint(|code|) div 10),
the values that share each number used more than once: the constraint relations the editor must
show.

Run: /usr/bin/python3 scripts/reference/gen_editor_relations_reference.py
Lines "code ATOM K CODE" (atom 1..3, parameter 1..20), then "group N ATOM:K ..." for each shared
number in increasing order, members in walking order (atom, then parameter).
"""
import os

import numpy as np


def main():
    rng = np.random.default_rng(74)
    atoms, params = 3, 20
    numbers = rng.integers(1, 13, size=(atoms, params))
    numbers[rng.random((atoms, params)) < 0.3] = 0
    multipliers = rng.choice([1.0, 0.5, -1.0, 0.25, -0.5], size=(atoms, params))
    codes = np.where(numbers == 0, 0.0, np.sign(multipliers) * (10.0 * numbers + np.abs(multipliers)))
    out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "editor", "relation_codes.txt")
    flat_numbers = (np.rint(np.abs(codes)).astype(int) // 10).ravel()
    order = np.arange(flat_numbers.size)
    with open(out, "w") as f:
        f.write("# random atom codes and their grouping by parameter number (numpy %s)\n" % np.__version__)
        for a in range(atoms):
            for k in range(params):
                f.write("code %d %d %.2f\n" % (a + 1, k + 1, codes[a, k]))
        values, counts = np.unique(flat_numbers[flat_numbers > 0], return_counts=True)
        for n, c in zip(values, counts):
            if c < 2:
                continue
            members = order[flat_numbers == n]
            f.write("group %d %s\n" % (n, " ".join("%d:%d" % (m // params + 1, m % params + 1) for m in members)))


if __name__ == "__main__":
    main()
