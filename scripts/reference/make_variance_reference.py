#!/usr/bin/python3
"""Reference corrections for the variance-correction tests, interpolated by numpy.interp.

Regenerate with: /usr/bin/python3 scripts/reference/make_variance_reference.py > tests/data/refinement_setup/variance_reference.txt

Each case is a correction table (abscissa, value; the values are squared before interpolation,
the last line of a table is not a node) and a set of 2theta points with the interpolated
squared value at the scattering variable of the case: 2theta itself (kind 0), s = 1/d
(kind 2) or Q = 2pi s (kind 3), with s = 2 sin((2theta - zero)/2) / lambda.
"""
import numpy as np

CASES = [
    # kind, lambda, zero, table
    (0, 1.54056, 0.0, [(10.0, 3.0), (25.0, 5.0), (40.0, 2.0), (55.0, 7.5), (70.0, 1.0), (90.0, 4.0),
                       (120.0, 9.0)]),
    (2, 1.0, 0.05, [(0.1, 1.0), (0.3, 2.5), (0.5, 4.0), (0.8, 1.5), (1.1, 3.0), (1.4, 0.5), (1.9, 2.0)]),
    (3, 2.4, -0.1, [(0.5, 2.0), (1.5, 1.0), (2.5, 3.5), (3.5, 2.0), (4.5, 6.0), (6.0, 4.0)]),
]

print("# numpy.interp references of the variance corrections (scripts/reference/make_variance_reference.py)")
for kind, lam, zero, table in CASES:
    a = np.array([t[0] for t in table[:-1]])
    c = np.array([t[1] for t in table[:-1]]) ** 2
    x = np.arange(5.0, 150.0, 2.5)
    s = 2.0 * np.sin(np.radians((x - zero) / 2.0)) / lam
    J = {0: x, 2: s, 3: 2.0 * np.pi * s}[kind]
    inside = (J >= a[0]) & (J <= a[-1])
    print(f"case {kind} {lam} {zero} {len(table)} {len(x)}")
    for ai, ci in table:
        print(f"{ai} {ci}")
    for xi, Ji, ok in zip(x, J, inside):
        print(f"{xi:.6f} {float(np.interp(Ji, a, c)) if ok else 0.0:.8f}")
