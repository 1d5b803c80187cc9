#!/usr/bin/python3
"""Reference radial integrals <j_L>(Q) = int_0^inf R(r)^2 j_L(Q r) r^2 dr by numerical
quadrature (scipy.integrate.quad, scipy.special.spherical_jn), for hydrogen-like functions
built from scipy.special.genlaguerre and normalised numerically (int R^2 r^2 dr = 1), Slater-type
functions r^n exp(-zeta r) normalised the same way, and the order-1 cross integral of the
hydrogen-like ns and np functions of one shell.

Usage: /usr/bin/python3 scripts/reference/refinement_formfactors_radial_integrals.py > tests/data/refinement_formfactors/radial_integrals.txt
Lines: "H n l Z Q j0 j2 .. j_2l", "S n zeta Q j0 j2", "X n Zp Zs Q j1".
"""
import numpy as np
from scipy.integrate import quad
from scipy.special import genlaguerre, spherical_jn

A0 = 0.52917725


def integrate(f, scale):
    # The functions decay as exp(-r / scale); split the range so quad sees the oscillations.
    edges = [0.0] + [scale * k for k in (1, 2, 4, 8, 16, 32, 64, 128)]
    total = 0.0
    for a, b in zip(edges[:-1], edges[1:]):
        total += quad(f, a, b, limit=400, epsabs=1e-14, epsrel=1e-12)[0]
    return total


def hydrogen(n, l, Z):
    v = 2.0 * Z / (n * A0)
    L = genlaguerre(n - l - 1, 2 * l + 1)
    raw = lambda r: (v * r) ** l * np.exp(-v * r / 2.0) * L(v * r)
    scale = n * A0 / Z
    norm = integrate(lambda r: raw(r) ** 2 * r * r, scale)
    return (lambda r: raw(r) / np.sqrt(norm)), scale


def slater(n, zeta):
    raw = lambda r: r ** n * np.exp(-zeta * r)
    scale = 1.0 / zeta
    norm = integrate(lambda r: raw(r) ** 2 * r * r, scale)
    return (lambda r: raw(r) / np.sqrt(norm)), scale


def main():
    for n, l, Z, Q in [(1, 0, 1.0, 2.0), (2, 0, 2.0, 1.5), (2, 1, 3.0, 4.0), (3, 1, 4.0, 6.0), (3, 2, 5.0, 3.0),
                       (4, 2, 6.0, 7.0), (4, 3, 8.0, 5.0), (5, 2, 9.0, 6.0), (9, 4, 30.0, 8.0), (3, 2, 5.0, 0.0)]:
        R, sc = hydrogen(n, l, Z)
        vals = [integrate(lambda r: R(r) ** 2 * spherical_jn(L, Q * r) * r * r, sc) for L in range(0, 2 * l + 1, 2)]
        print("H", n, l, Z, Q, " ".join(f"{v:.10e}" for v in vals))
    for n, zeta, Q in [(1, 2.0, 3.0), (2, 1.5, 4.0), (3, 2.5, 5.0), (6, 5.0, 6.0), (2, 3.0, 0.0)]:
        R, sc = slater(n, zeta)
        vals = [integrate(lambda r: R(r) ** 2 * spherical_jn(L, Q * r) * r * r, sc) for L in (0, 2)]
        print("S", n, zeta, Q, " ".join(f"{v:.10e}" for v in vals))
    for n, Zp, Zs, Q in [(2, 3.0, 2.5, 3.0), (3, 4.0, 3.5, 5.0), (4, 6.0, 5.0, 4.0)]:
        Rp, sp = hydrogen(n, 1, Zp)
        Rs, ss = hydrogen(n, 0, Zs)
        v = integrate(lambda r: Rp(r) * Rs(r) * spherical_jn(1, Q * r) * r * r, max(sp, ss))
        print("X", n, Zp, Zs, Q, f"{v:.10e}")


if __name__ == "__main__":
    main()
