#!/usr/bin/python3
"""Writes simulated single-crystal reflection lists for the space-group checker's tests, with the
systematic absences decided by python3-gemmi.

Usage (from the repository root):

    /usr/bin/python3 scripts/reference/quendel_hkl.py

Every (h, k, l) with h >= 0 and |h|, |k|, |l| <= 6 other than (0, 0, 0): a reflection that gemmi
calls systematically absent gets a small noise intensity (|N(0, 0.4)|), any other one a random
intensity from 20 to 200; sigma is 1. Seeded, so that the files do not change between runs.

Writes tests/data/quendel/<name>.hkl: "# system <letter> group <number> <symbol>" then
"h k l I sigma" lines.
"""

import random
from pathlib import Path

import gemmi

OUT = Path(__file__).resolve().parents[2] / "tests" / "data" / "quendel"

GROUPS = [("p21c", "M", "P 1 21/c 1"), ("pnma", "O", "P n m a"), ("i41amd", "T", "I 41/a m d:2"),
          ("fd3m", "C", "F d -3 m:2"), ("r3c", "R", "R -3 c:H")]


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    rng = random.Random(82)
    for name, system, hm in GROUPS:
        sg = gemmi.SpaceGroup(hm)
        ops = sg.operations()
        lines = [f"# system {system} group {sg.number} {hm}"]
        for h in range(0, 7):
            for k in range(-6, 7):
                for l in range(-6, 7):
                    if (h, k, l) == (0, 0, 0):
                        continue
                    if ops.is_systematically_absent([h, k, l]):
                        i = abs(rng.gauss(0.0, 0.4))
                    else:
                        i = rng.uniform(20.0, 200.0)
                    lines.append("%d %d %d %.3f 1.0" % (h, k, l, i))
        (OUT / f"{name}.hkl").write_text("\n".join(lines) + "\n")
        print(name, len(lines) - 1)


if __name__ == "__main__":
    main()
