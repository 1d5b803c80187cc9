#!/usr/bin/python3
"""Reference changes of setting for the symmetry calculator from gemmi (Debian python3-gemmi,
MPL 2.0): each group of the list carried into the setting given as "a',b',c';origin" (the new
basis vectors in terms of the old ones, the new origin in old fractional coordinates).

    /usr/bin/python3 scripts/reference/symcalc_gemmi_setting_changes.py > tests/data/symcalc/gemmi_setting_changes.txt

One line per case: the symbol and the setting (blanks written as "_"), the order of the group in
the new setting and the FNV-1a fingerprint of its operator set, made as in
make_symcalc_reference.py (translations in 24ths).
"""
from fractions import Fraction

import gemmi
import numpy as np

CASES = [
    ("P 21/c", "2a,2b,2c;0,0,0"),
    ("P 21/c", "c,a,b;0,0,0"),
    ("P 21/c", "a,b,c;1/4,0,0"),
    ("P 21/c", "-a-c,b,a;0,0,0"),
    ("P n m a", "b,c,a;0,0,0"),
    ("C 2/c", "a,b,2c;0,1/2,0"),
    ("F m -3 m", "a/2+b/2,b/2+c/2,a/2+c/2;0,0,0"),
    ("I 41/a m d:2", "a-b,a+b,c;0,0,0"),
    ("R -3 m", "a,b,c;0,0,1/2"),
    ("P 63/m m c", "a,b,2c;0,0,0"),
]


def vector(text):
    """The coefficients of a, b, c in a text such as "a/2+b/2"."""
    coefficients = [Fraction(0)] * 3
    text = text.replace("-", "+-")
    for term in [t for t in text.split("+") if t]:
        sign = -1 if term.startswith("-") else 1
        term = term.lstrip("-")
        letter = [c for c in term if c in "abc"][0]
        number = term.replace(letter, "").replace("*", "") or "1"
        if number.startswith("/"):
            number = "1" + number
        coefficients["abc".index(letter)] += sign * Fraction(number)
    return coefficients


def fnv1a64(text):
    h = 0xcbf29ce484222325
    for b in text.encode():
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def triplet(matrix, shift):
    parts = []
    for row, t in zip(matrix, shift):
        text = ""
        for c, letter in zip(row, "xyz"):
            if c == 0:
                continue
            text += ("+" if c > 0 and text else "") + ("-" if c < 0 else "")
            text += (letter if abs(c) == 1 else "%s*%s" % (abs(c), letter))
        if t != 0:
            text += ("+" if t > 0 else "-") + str(abs(t))
        parts.append(text or "0")
    return ",".join(parts)


for symbol, setting in CASES:
    basis, origin = setting.split(";")
    rows = [vector(v) for v in basis.split(",")]
    p = np.array([[float(rows[j][i]) for j in range(3)] for i in range(3)])  # columns: new basis vectors
    shift = [Fraction(v) for v in origin.split(",")]
    p_inv = np.linalg.inv(p)
    p_inv_f = [[Fraction(v).limit_denominator(48) for v in row] for row in p_inv]
    t = [-sum(p_inv_f[i][k] * shift[k] for k in range(3)) for i in range(3)]
    ops = gemmi.find_spacegroup_by_name(symbol).operations()
    ops.change_basis_forward(gemmi.Op(triplet(p_inv_f, t)))
    texts = []
    for op in ops:
        rot = [v // op.DEN for row in op.rot for v in row]
        tran = [(v * 24 // op.DEN) % 24 for v in op.tran]
        texts.append(" ".join(str(v) for v in rot + tran))
    print("%s %s %d %016x" % (symbol.replace(" ", "_"), setting, len(texts), fnv1a64(";".join(sorted(texts)))))
