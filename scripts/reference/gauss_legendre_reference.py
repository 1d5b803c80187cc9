#!/usr/bin/python3
"""Writes the reference Gauss-Legendre rules against which the profile tests check the
quadrature tables that the library computes for the axial-divergence profile.

Regenerate with:  /usr/bin/python3 scripts/reference/gauss_legendre_reference.py > tests/data/profiles/gauss_legendre.txt

Source: numpy.polynomial.legendre.leggauss (eigenvalues of the Legendre companion matrix,
polished by a Newton step), an implementation independent of the library's.
"""
import numpy as np

COUNTS = [6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000]

print("# Positive half of Gauss-Legendre rules on [-1, 1], ascending: points node weight")
print("# Made by scripts/reference/gauss_legendre_reference.py from numpy.polynomial.legendre.leggauss")
for n in COUNTS:
    x, w = np.polynomial.legendre.leggauss(n)
    for xi, wi in zip(x, w):
        if xi > 0:
            print(f"{n} {xi:.17e} {wi:.17e}")
