#!/usr/bin/python3
"""Reciprocal-metric coefficients of pairs of limit cells, for the cell-limit tests.

Regenerate with: /usr/bin/python3 scripts/reference/make_cell_limit_reference.py > tests/data/refinement_setup/cell_limit_reference.txt

For each pair of cells (lower, upper: a b c alpha beta gamma) the lines give, for the refined
coefficients G*11, G*22, G*33, 2G*23, 2G*13, 2G*12 (those of h^2, k^2, l^2, kl, hl, hk in 1/d^2),
the smaller and the larger of the values of the two cells, with G* the inverse of the direct
metric tensor.
"""
import numpy as np

PAIRS = [
    ((5.0, 6.0, 7.0, 90, 90, 90), (5.2, 6.3, 7.4, 90, 90, 90)),
    ((5.0, 6.0, 7.0, 80, 95, 100), (5.2, 6.3, 7.4, 85, 100, 110)),
    ((8.1, 8.1, 11.5, 90, 90, 120), (8.3, 8.3, 11.9, 90, 90, 120)),
    ((4.9, 7.7, 9.6, 101, 77, 93), (5.1, 7.9, 9.8, 104, 81, 97)),
]


def g_star(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    g = np.array([[a * a, a * b * np.cos(ga), a * c * np.cos(be)],
                  [a * b * np.cos(ga), b * b, b * c * np.cos(al)],
                  [a * c * np.cos(be), b * c * np.cos(al), c * c]])
    gs = np.linalg.inv(g)
    return np.array([gs[0, 0], gs[1, 1], gs[2, 2], 2 * gs[1, 2], 2 * gs[0, 2], 2 * gs[0, 1]])


print("# G* coefficients of limit cells (scripts/reference/make_cell_limit_reference.py)")
for low, high in PAIRS:
    gl, gh = g_star(*low), g_star(*high)
    print("cells", " ".join(str(v) for v in low + high))
    print("low", " ".join(f"{v:.9g}" for v in np.minimum(gl, gh)))
    print("high", " ".join(f"{v:.9g}" for v in np.maximum(gl, gh)))
