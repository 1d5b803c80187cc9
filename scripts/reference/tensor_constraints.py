#!/usr/bin/python3
"""Reference tables of the symmetry constraints of a symmetric second-rank tensor.

Usage (from the repository root): /usr/bin/python3 scripts/reference/tensor_constraints.py

The tensor T (components 11, 22, 33, 12, 13, 23) transforms as R T R^T under a rotation R that
acts on fractional coordinates (the beta form of a displacement tensor). The constraints of a
set of rotations are the null space of the stacked equations R T R^T - T = 0, found here with
numpy's singular-value decomposition, independently of the library.

Writes
  tests/data/atoms/site_tensor_constraints.txt: for every special Wyckoff position of the
    library's Wyckoff table (settings of International Tables for Crystallography, Volume A)
    and the general position of each of its settings, the site-symmetry order found with gemmi's
    operators of the setting's Hall symbol and a basis of the allowed tensors;
  tests/data/settings/rotation_tensor_constraints.txt: the same for every distinct rotation of
    the 612 tabulated settings, one rotation at a time.

The settings (Hermann-Mauguin key, Hall symbol) and the representative positions are read from
the library's generated tables library/sgtables/space_group_info_rows.cpp and wyckoff_rows.cpp;
the operators come from gemmi (python3-gemmi), the null spaces from numpy.
"""

import re
from pathlib import Path

import gemmi
import numpy as np

ROOT = Path(__file__).resolve().parents[2]
INFO = ROOT / "library" / "sgtables" / "space_group_info_rows.cpp"
WYCKOFF = ROOT / "library" / "sgtables" / "wyckoff_rows.cpp"
SITE_OUT = ROOT / "tests" / "data" / "atoms" / "site_tensor_constraints.txt"
ROT_OUT = ROOT / "tests" / "data" / "settings" / "rotation_tensor_constraints.txt"

STRING = r'"((?:[^"\\]|\\.)*)"'
# Values given to the free coordinates: no simple ratios, so no extra symmetry appears.
FREE = {"x": 0.1234, "y": 0.3617, "z": 0.0779}
PAIRS = [(0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2)]


def unescape(s):
    return s.replace('\\"', '"').replace("\\\\", "\\")


def info_rows():
    rows = {}
    for line in INFO.read_text().splitlines():
        m = re.match(r"\s*\{(\d+), " + STRING + ", " + STRING, line)
        if m:
            rows.setdefault(m.group(2), unescape(m.group(3)))
    return rows


def wyckoff_rows():
    rows = []
    for line in WYCKOFF.read_text().splitlines():
        m = re.match(r"\s*\{" + STRING + r", (\d+), \{(.*)\}\},", line)
        if m:
            rows.append((m.group(1), re.findall(STRING, m.group(3))))
    return rows


def position(text):
    out = []
    for comp in text.split(","):
        expr = re.sub(r"(\d)([xyz])", r"\1*\2", comp)
        out.append(float(eval(expr, {}, dict(FREE))))
    return out


def rotation_map(r):
    """6x6 matrix of T -> R T R^T on the six components."""
    m = np.zeros((6, 6))
    for k, (a, b) in enumerate(PAIRS):
        e = np.zeros((3, 3))
        e[a, b] = e[b, a] = 1.0
        t = r @ e @ r.T
        for i, (c, d) in enumerate(PAIRS):
            m[i, k] = t[c, d]
    return m


def null_basis(rotations):
    a = np.vstack([rotation_map(np.array(r, dtype=float)) - np.eye(6) for r in rotations])
    _, s, vt = np.linalg.svd(a)
    rank = int(np.sum(s > 1e-9))
    basis = vt[rank:]
    # A canonical basis: reduced row echelon form.
    b = basis.copy()
    row = 0
    for col in range(6):
        if row >= len(b):
            break
        p = row + int(np.argmax(np.abs(b[row:, col])))
        if abs(b[p, col]) < 1e-9:
            continue
        b[[row, p]] = b[[p, row]]
        b[row] /= b[row, col]
        for i in range(len(b)):
            if i != row:
                b[i] -= b[i, col] * b[row]
        row += 1
    b[np.abs(b) < 1e-12] = 0.0
    return b


def rotations_of(hall):
    ops = gemmi.symops_from_hall(hall)
    return ops, [[[v // gemmi.Op.DEN for v in row] for row in op.rot] for op in ops]


def site_rotations(ops, x):
    rots = []
    for op in ops:
        y = op.apply_to_xyz(x)
        if all(abs((y[i] - x[i]) - round(y[i] - x[i])) < 1e-6 for i in range(3)):
            rots.append([[v // gemmi.Op.DEN for v in row] for row in op.rot])
    return rots


def fmt_basis(b):
    return " ".join("%.6f" % v for row in b for v in row)


def main():
    halls = info_rows()
    lines = ["# symbol | position | x y z | site order | dimension | basis rows (6 numbers each)"]
    for symbol, positions in wyckoff_rows():
        ops, _ = rotations_of(halls[symbol])
        for text in positions + ["x,y,z"]:
            x = position(text)
            rots = site_rotations(ops, x)
            b = null_basis(rots)
            lines.append("%s | %s | %.7f %.7f %.7f | %d | %d | %s" %
                         (symbol, text, x[0], x[1], x[2], len(rots), len(b), fmt_basis(b)))
    SITE_OUT.write_text("\n".join(lines) + "\n")

    seen = {}
    for symbol, hall in halls.items():
        _, rots = rotations_of(hall)
        for r in rots:
            key = tuple(v for row in r for v in row)
            seen.setdefault(key, symbol)
    lines = ["# rotation (9 integers by rows) | first setting holding it | dimension | basis rows"]
    for key in sorted(seen):
        b = null_basis([np.array(key).reshape(3, 3)])
        lines.append("%s | %s | %d | %s" % (" ".join(str(v) for v in key), seen[key], len(b), fmt_basis(b)))
    ROT_OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
