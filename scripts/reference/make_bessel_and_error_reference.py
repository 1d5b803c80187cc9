#!/usr/bin/python3
"""Reference values of the Bessel functions, the error function and the Debye functions.

Bessel functions and erf come from scipy.special; the Debye functions
D_n(x) = n/x^n * integral_0^x t^n/(e^t - 1) dt from adaptive quadrature (scipy.integrate.quad),
independently of any series or Chebyshev expansion. Run with Debian's interpreter:

    /usr/bin/python3 scripts/reference/make_bessel_and_error_reference.py tests/data/math

Arguments are written with 9 significant digits and read back as they are written, so each
value belongs to the exact argument of its line (9 digits round-trip single precision).
"""
import math
import os
import sys

import numpy as np
import scipy
from scipy import integrate, special


def f32(x):
    """The single-precision number nearest to x, as the tests will hold it."""
    return float(np.float32(x))


def debye(n, x):
    if x == 0.0:
        return 1.0
    def integrand(t):
        return t ** n / math.expm1(t) if t != 0.0 else (1.0 if n == 1 else 0.0)
    # Beyond t = 120 the integrand is below 120^8 e^-120 ~ 1e-36: the tail is dropped.
    upper = x if x < 0 else min(x, 120.0)
    total = 0.0
    edges = np.linspace(0.0, upper, 25)
    for a, b in zip(edges[:-1], edges[1:]):
        part, _ = integrate.quad(integrand, a, b, epsabs=0.0, epsrel=2e-14, limit=200)
        total += part
    return n / x ** n * total


def main(folder):
    lines = ["# Bessel, erf and Debye reference values, made by scripts/reference/make_bessel_and_error_reference.py",
             "# with scipy %s (special functions and quadrature)" % scipy.__version__]

    xs = [0.0, 1.0e-6, 1.0e-3, 0.1, 0.5, 1.0, 2.0, 2.404825, 3.0, 3.831706, 5.0, 7.0, 7.99,
          8.0, 8.01, 8.5, 10.0, 15.0, 25.0, 50.0, 100.0, 1000.0, -0.7, -3.0, -8.5, -20.0]
    for name, fun in (("j0", special.j0), ("j1", special.j1)):
        lines.append("case %s" % name)
        for x in xs:
            x = f32(x)
            lines.append("%.9g %.17g" % (x, fun(x)))
    for n in (2, 3, 4, 5, 7, 10, 20, 50):
        lines.append("case jn %d" % n)
        for x in (1.0e-4, 0.01, 0.5, 1.0, 2.0, 3.0, 4.0, 6.5, 9.0, 12.0, 20.0, 30.0, 60.0, -2.0, -4.0, -9.0):
            x = f32(x)
            lines.append("%.9g %.17g" % (x, special.jv(n, x)))
    lines.append("case erf")
    for x in (0.0, 1.0e-4, 0.1, 0.3, 0.5, 0.5000001, 0.7, 1.0, 1.5, 2.0, 3.0, 3.9999, 4.0, 4.0001,
              4.5, 5.0, 5.7, 5.8, 6.0, -0.25, -1.0, -2.5, -4.5, -7.0):
        x = f32(x)
        lines.append("%.9g %.17g" % (x, special.erf(x)))
    for n in range(1, 9):
        lines.append("case debye %d" % n)
        if n <= 4:
            args = [1.0e-3, 0.1, 0.5, 1.0, 2.0, 3.0, 3.9, 4.0, 4.1, 5.0, 7.0, 10.0, 20.0, 35.0,
                    36.0, 50.0, 100.0, 300.0, -0.5, -1.0, -3.0, -6.0]
        else:
            args = [1.0e-3, 0.5, 1.0, 2.0, 4.0, 6.0, 6.2, -1.0, -6.2]
        for x in args:
            lines.append("%.17g %.17g" % (x, debye(n, x)))
    with open(os.path.join(folder, "bessel_and_error_functions_reference.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
