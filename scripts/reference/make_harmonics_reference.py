#!/usr/bin/python3
"""Reference values for the spherical-harmonics module: Legendre functions, real harmonics, the
integrals that fix the density normalisation, spherical Bessel functions and Slater-Bessel
integrals.

Every value comes from scipy, independently of the library's recurrences:
  - P_l^m(x) from scipy.special.lpmv, which carries the Condon-Shortley phase (-1)^m;
  - the real harmonics from the complex scipy.special.sph_harm (same phase):
    Y_lm^c = sqrt(2) Re Y_l^m and Y_lm^s = sqrt(2) Im Y_l^m for m >= 1, Y_l0 = Re Y_l^0;
  - integral |Y_lm| over the sphere as N(l,m) * integral |P_l^m(x)| dx (quadrature split at the
    zeros of P_l^m) times the azimuthal integral (2 pi for m = 0, 4 for m >= 1);
  - j_n(x) and j_n'(x) from scipy.special.spherical_jn (for x < 0 through the parity
    j_n(-x) = (-1)^n j_n(x)), and from the leading terms of the
    power series where x is so small that the series is exact in double precision;
  - S(n, l; alpha, k) = integral_0^inf r^(n+2) exp(-alpha r) j_l(k r) dr by adaptive quadrature.
Run with Debian's interpreter:

    /usr/bin/python3 scripts/reference/make_harmonics_reference.py tests/data/harmonics

Single-precision arguments are written with 9 significant digits, so each value belongs to the
exact argument of its line.
"""
import math
import os
import sys

import numpy as np
from numpy.polynomial import legendre as npleg
from scipy import integrate, special


def f32(x):
    return float(np.float32(x))


def g9(x):
    return "%.9g" % x


def g17(x):
    return "%.17g" % x


def real_harmonic(l, m, p, polar, azimuth):
    y = special.sph_harm(m, l, azimuth, polar)
    if m == 0:
        return y.real if p > 0 else 0.0
    return math.sqrt(2.0) * (y.real if p > 0 else y.imag)


def n_factor(l, m):
    h = (2 * l + 1) / (4 * math.pi) * math.exp(math.lgamma(l - m + 1) - math.lgamma(l + m + 1))
    return math.sqrt(h if m == 0 else 2 * h)


def abs_legendre_integral(l, m):
    # Zeros of P_l^m in (-1, 1) are those of the m-th derivative of P_l.
    zeros = npleg.Legendre.basis(l).deriv(m).roots() if l > m else np.array([])
    zeros = sorted(float(z.real) for z in np.atleast_1d(zeros) if abs(z.imag) < 1e-12 and -1 < z.real < 1)
    edges = [-1.0] + zeros + [1.0]
    total = 0.0
    for a, b in zip(edges[:-1], edges[1:]):
        value, _ = integrate.quad(lambda x: special.lpmv(m, l, x), a, b, epsabs=0, epsrel=1e-13, limit=200)
        total += abs(value)
    return total


def slater(n, l, alpha, k):
    upper = (n + 2 + 80.0) / alpha
    f = lambda r: r ** (n + 2) * math.exp(-alpha * r) * special.spherical_jn(l, k * r)
    value, _ = integrate.quad(f, 0.0, upper, epsabs=0, epsrel=1e-12, limit=2000)
    return value


def series_jn(n, x):
    """j_n(x) and j_n'(x) from the first three terms of the power series (tiny x)."""
    dfact = 1.0
    for i in range(1, 2 * n + 2, 2):
        dfact *= i
    c1 = -1.0 / (2 * (2 * n + 3))
    c2 = 1.0 / (8 * (2 * n + 3) * (2 * n + 5))
    j = x ** n / dfact * (1 + c1 * x * x + c2 * x ** 4)
    dj = (n * x ** (n - 1) if n > 0 else 0.0) / dfact * (1 + c1 * x * x) + x ** n / dfact * 2 * c1 * x
    return j, dj


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/data/harmonics"
    os.makedirs(folder, exist_ok=True)
    out = ["# Reference values for the spherical-harmonics module, from scipy.",
           "# Made by scripts/reference/make_harmonics_reference.py; see there for the sources.",
           "# legendre l m x P_l^m(x)   (Condon-Shortley phase)"]
    xs = [-1.0, -0.73, -0.2, 0.0, 0.35, 0.5, 0.9, 1.0]
    for l in range(0, 13):
        for m in range(0, l + 1):
            for x in xs:
                x = f32(x)
                out.append("legendre %d %d %s %s" % (l, m, g9(x), g17(special.lpmv(m, l, x))))
    for l, m, x in [(20, 10, 0.3), (20, 20, 0.6), (28, 14, -0.45), (40, 20, 0.7)]:
        x = f32(x)
        out.append("legendre %d %d %s %s" % (l, m, g9(x), g17(special.lpmv(m, l, x))))

    out.append("# harmonic l m p x y z Y   (direction as a vector of any length)")
    vectors = [(1, 0, 0), (0, 1, 0), (0.3, -0.4, 0.5), (-2.0, 1.5, 0.7), (0.1, 0.2, -3.0),
               (-0.6, -0.64, -0.48), (5.5, 0.0, -2.5), (0.577, 0.577, 0.578)]
    for l in list(range(0, 11)) + [14, 20]:
        for m in range(0, l + 1):
            # The sine part of Y_00 is left out: the library answers Y_00 for both parts.
            for p in ((1,) if l == 0 else (1, -1)):
                for v in vectors:
                    v = [f32(c) for c in v]
                    r = math.sqrt(sum(c * c for c in v))
                    polar = math.acos(v[2] / r)
                    azimuth = math.atan2(v[1], v[0])
                    out.append("harmonic %d %d %d %s %s %s %s" % (
                        l, m, p, g9(v[0]), g9(v[1]), g9(v[2]), g17(real_harmonic(l, m, p, polar, azimuth))))
    # High orders, where the unnormalised Legendre function leaves the range of a single.
    for l, m in [(32, 31), (40, 35), (60, 30), (60, 58)]:
        for p in (1, -1):
            v = [f32(0.3), f32(-0.4), f32(0.5)]
            r = math.sqrt(sum(c * c for c in v))
            out.append("harmonic %d %d %d %s %s %s %s" % (
                l, m, p, g9(v[0]), g9(v[1]), g9(v[2]),
                g17(real_harmonic(l, m, p, math.acos(v[2] / r), math.atan2(v[1], v[0])))))

    out.append("# angles l m p theta phi Y   (degrees)")
    for l in range(0, 11):
        for m in range(0, l + 1):
            for p in (1, -1):
                for theta, phi in [(37.5, 12.0), (90.0, -135.0), (121.25, 250.5), (172.0, 33.0)]:
                    theta, phi = f32(theta), f32(phi)
                    value = real_harmonic(l, m, p, math.radians(theta), math.radians(phi))
                    out.append("angles %d %d %d %s %s %s" % (l, m, p, g9(theta), g9(phi), g17(value)))

    out.append("# absint l m integral of |Y_lm| over the sphere (the same for both parts)")
    for l in range(0, 11):
        for m in range(0, l + 1):
            azimuthal = 2 * math.pi if m == 0 else 4.0
            value = n_factor(l, m) * abs_legendre_integral(l, m) * azimuthal
            out.append("absint %d %d %s" % (l, m, g17(value)))

    out.append("# sphj n x k j_k(x) j_k'(x), k = 0..n")
    for n, x in [(20, 1.0), (20, 10.0), (12, -3.5), (15, 0.5), (30, 37.2), (25, 150.0), (105, 1.0)]:
        for k in range(0, n + 1):
            # scipy answers a negative argument with NaN: use j_k(-x) = (-1)^k j_k(x).
            sign = -1.0 if (x < 0 and k % 2) else 1.0
            j = sign * special.spherical_jn(k, abs(x))
            dj = -sign * special.spherical_jn(k, abs(x), derivative=True) if x < 0 else \
                special.spherical_jn(k, x, derivative=True)
            out.append("sphj %d %s %d %s %s" % (n, g17(x), k, g17(j), g17(dj)))
    for n, x in [(5, 1e-20), (8, -3e-12), (4, 2e-29)]:
        for k in range(0, n + 1):
            j, dj = series_jn(k, x)
            out.append("sphj %d %s %d %s %s" % (n, g17(x), k, g17(j), g17(dj)))

    out.append("# slater n l alpha k S(n, l; alpha, k)")
    cases = [(-1, 0, 2.0, 1.5), (0, 0, 2.0, 1.5), (0, 1, 2.0, 1.5), (1, 0, 3.0, 2.0), (1, 1, 3.0, 2.0),
             (1, 2, 3.0, 2.0), (2, 1, 1.5, 4.0), (3, 2, 2.5, 1.0), (4, 3, 6.0, 3.0), (6, 2, 5.0, 2.5),
             (6, 0, 5.0, 2.5), (6, 4, 4.0, 7.0), (8, 5, 7.0, 2.0), (10, 3, 9.0, 12.0), (11, 12, 8.0, 5.0),
             (12, 12, 8.0, 5.0), (14, 13, 9.0, 5.0), (5, 1, 3.3, 0.0), (5, 0, 3.3, 0.0)]
    for n, l, alpha, k in cases:
        alpha, k = f32(alpha), f32(k)
        out.append("slater %d %d %s %s %s" % (n, l, g9(alpha), g9(k), g17(slater(n, l, alpha, k))))

    with open(os.path.join(folder, "harmonics_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
