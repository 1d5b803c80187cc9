#!/usr/bin/python3
"""Writes reference values of S(z) = exp(z) E1(z) for the time-of-flight profile tests.

Regenerate with:
  /usr/bin/python3 scripts/reference/scaled_exponential_integral_reference.py > tests/data/profiles/scaled_exponential_integral.txt

Source: scipy.special.exp1 (principal branch; on the negative real axis the value just above
the cut), an implementation independent of the library's.
"""
import numpy as np
import scipy.special as sp

POINTS = [
    1 + 0j, 0.5 + 0j, 2 + 3j, -1 + 0.5j, 0.01 + 0.02j, -3 + 0.1j, 10 + 0j, 6 + 8j, -6 + 8j,
    0 + 10j, 15 + 0j, -15 + 0j, -15 + 2j, -19.5 + 0.5j, 10.5 + 0.5j, 12 - 7j, -25 + 0j,
    -30 + 0j, 25 + 25j, -22 + 3j, 40 + 1j, 3 + 60j, -5 + 30j, 0.2 + 15j, -0.5 + 0.01j,
]

print("# S(z) = exp(z) E1(z): Re z, Im z, Re S, Im S")
print("# Made by scripts/reference/scaled_exponential_integral_reference.py from scipy.special.exp1")
for z in POINTS:
    s = complex(np.exp(z) * sp.exp1(z))
    print(f"{z.real:.17g} {z.imag:.17g} {s.real:.17e} {s.imag:.17e}")
