#!/usr/bin/python3
"""Domain indices of a type-1 twin law, (hkl)n = P(n) (hkl) with the integral-index rule,
computed with numpy for the sorbane tests.

Run: /usr/bin/python3 scripts/reference/sorbane_twin_type1.py
Writes tests/data/sorbane/twin_type1.txt: the TWIN_mat rows, then per reflection h and, for each
domain, its indices and flag (1 integral within 0.01, else 0)."""
import os

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MATRICES = [
    np.eye(3),
    np.array([[0.5, 0, 0], [0, 1, 0], [0, 0, 1]]),
    # obverse/reverse-like twin of a rhombohedral lattice on hexagonal axes
    np.array([[-1, 0, 0], [0, -1, 0], [0, 0, 1]]) @ np.array([[2, 1, 0], [-1, 1, 0], [0, 0, 3]]) / 3.0,
]


def main():
    rng = np.random.default_rng(38)
    path = os.path.join(ROOT, "tests", "data", "sorbane", "twin_type1.txt")
    with open(path, "w") as out:
        out.write("# TWIN_mat rows of domains 1..%d, then h k l and per domain h k l flag\n" % len(MATRICES))
        for m in MATRICES:
            out.write(" ".join("%.10f" % x for x in m.reshape(9)) + "\n")
        for _ in range(60):
            h = rng.integers(-6, 7, size=3)
            fields = ["%d %d %d" % tuple(h)]
            for m in MATRICES:
                hn = m @ h
                flag = int(np.all(np.abs(hn - np.rint(hn)) <= 0.01))
                fields.append("%.6f %.6f %.6f %d" % (hn[0], hn[1], hn[2], flag))
            out.write("  ".join(fields) + "\n")


if __name__ == "__main__":
    main()
