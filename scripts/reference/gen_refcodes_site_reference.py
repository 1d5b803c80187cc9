#!/usr/bin/python3
"""Writes the site-symmetry reference table of the refinement-codes tests, computed with gemmi.

Usage: /usr/bin/python3 scripts/reference/gen_refcodes_site_reference.py

For each special position of the table below, the operators of the space group (gemmi's own
tables, centring included) that leave the position in place give the linear constraints on a
shift of the fractional coordinates (R d = d) and on the anisotropic displacement tensor
(R B R^T = B, components 11 22 33 12 13 23). The independent parameters of each are written as
the rows of the reduced row-echelon basis of the allowed subspace, which is unique, so that a
test can compare the subspace spanned by the codes and multipliers of the library with it.
Writes tests/data/refinement_codes/site_symmetry_reference.txt.
"""

from fractions import Fraction
from pathlib import Path

import gemmi
import numpy as np

OUT = Path(__file__).resolve().parents[2] / "tests" / "data" / "refinement_codes" / "site_symmetry_reference.txt"

SITES = [
    ("P n m a", "4c", (0.1, 0.25, 0.3)),
    ("P 42/m n m", "4f", (0.3, 0.3, 0.0)),
    ("R -3 m:H", "18h", (0.15, -0.15, 0.3)),
    ("F d -3 m:2", "8a", (0.125, 0.125, 0.125)),
    ("F d -3 m:2", "32e", (0.3, 0.3, 0.3)),
    ("P 63/m m c", "2c", (1.0 / 3, 2.0 / 3, 0.25)),
    ("P 63/m m c", "6h", (0.2, 0.4, 0.25)),
    ("I 41/a m d:2", "8e", (0.0, 0.25, 0.3)),
    ("P m -3 m", "3c", (0.0, 0.5, 0.5)),
    ("C 1 2/m 1", "4i", (0.2, 0.0, 0.3)),
]

PAIRS = [(0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2)]


def stabiliser(sg, x):
    x = np.array(x)
    ops = []
    for op in sg.operations():
        r = np.array(op.rot, dtype=float) / gemmi.Op.DEN
        t = np.array(op.tran, dtype=float) / gemmi.Op.DEN
        d = r @ x + t - x
        if np.all(np.abs(d - np.round(d)) < 1e-6):
            ops.append(r)
    return ops


def tensor_map(r):
    """6 x 6 matrix of B -> R B R^T on the components 11 22 33 12 13 23."""
    m = np.zeros((6, 6))
    for j, (a, b) in enumerate(PAIRS):
        e = np.zeros((3, 3))
        e[a, b] = e[b, a] = 1
        f = r @ e @ r.T
        for i, (c, d) in enumerate(PAIRS):
            m[i, j] = f[c, d]
    return m


def rref_of_null_space(blocks, n):
    a = np.vstack(blocks) if blocks else np.zeros((1, n))
    _, s, vt = np.linalg.svd(a)
    rank = int(np.sum(s > 1e-9))
    basis = vt[rank:]
    rows = [list(map(float, b)) for b in basis]
    # Reduced row-echelon form.
    m = np.array(rows) if rows else np.zeros((0, n))
    lead = 0
    for r in range(m.shape[0]):
        while lead < n and np.all(np.abs(m[r:, lead]) < 1e-9):
            lead += 1
        if lead >= n:
            break
        p = r + int(np.argmax(np.abs(m[r:, lead])))
        m[[r, p]] = m[[p, r]]
        m[r] /= m[r, lead]
        for k in range(m.shape[0]):
            if k != r:
                m[k] -= m[k, lead] * m[r]
        lead += 1
    return [[str(Fraction(v).limit_denominator(12)) for v in row] for row in m]


def main():
    lines = ["# Site-symmetry reference of the refinement-codes tests, computed with gemmi's operators by",
             "# scripts/reference/gen_refcodes_site_reference.py. Fields: group ; site ; x,y,z ; allowed shift directions ;",
             "# allowed tensor combinations (U11,U22,U33,U12,U13,U23). Basis vectors are separated by a bar."]
    for hm, wyckoff, x in SITES:
        sg = gemmi.SpaceGroup(hm)
        ops = stabiliser(sg, x)
        coords = rref_of_null_space([r - np.eye(3) for r in ops], 3)
        adp = rref_of_null_space([tensor_map(r) - np.eye(6) for r in ops], 6)
        lines.append("%s ; %s ; %s ; %s ; %s" % (
            hm, wyckoff, ",".join(str(Fraction(v).limit_denominator(1000)) for v in x),
            " | ".join(",".join(row) for row in coords), " | ".join(",".join(row) for row in adp)))
    OUT.write_text("\n".join(lines) + "\n")


main()
