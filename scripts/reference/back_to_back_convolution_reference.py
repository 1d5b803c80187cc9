#!/usr/bin/python3
"""Writes reference values of the time-of-flight back-to-back exponential peak convolved with a
Gaussian or a Lorentzian, with its derivatives, for the profile tests.

Regenerate with:
  /usr/bin/python3 scripts/reference/back_to_back_convolution_reference.py > tests/data/profiles/back_to_back_convolution.txt

The peak before convolution is 2N exp(alpha t) for t < 0 and 2N exp(-beta t) for t > 0, with
N = alpha beta / (2 (alpha + beta)), of unit area. Its convolution with a peak g is computed
here by numerical quadrature (scipy.integrate.quad), without any error function or exponential
integral: with t = -r/alpha on the rising side and t = r/beta on the decaying side,

  V(dt) = beta/(alpha+beta) int_0^inf e^-r g(dt + r/alpha) dr
        + alpha/(alpha+beta) int_0^inf e^-r g(dt - r/beta) dr,

and the derivatives by dt, alpha, beta and the width are the quadratures of the derivatives of
the integrand. g is the Gaussian of variance sigma2 (kind G) or the Lorentzian of full width at
half maximum gamma (kind L).

The cases take the decay constant times the Gaussian's standard deviation (or times the
Lorentzian's width) from 0.01 to 1000, with rise constants from gentle to steep; the arguments
are rounded to single precision, as the library takes them. Columns: kind, alpha, beta, width
(sigma2 for G, gamma for L), dt, V, dV/ddt, dV/dalpha, dV/dbeta, dV/dwidth.
"""
import math

import numpy as np
from scipy.integrate import quad


def f32(x):
    return float(np.float32(x))


def gaussian(v):
    c = 1.0 / math.sqrt(2.0 * math.pi * v)
    value = lambda x: c * math.exp(-x * x / (2.0 * v))
    slope = lambda x: -x / v * value(x)
    by_width = lambda x: value(x) * (x * x / (2.0 * v * v) - 0.5 / v)
    return value, slope, by_width, math.sqrt(v)


def lorentzian(gamma):
    h2 = 0.25 * gamma * gamma
    value = lambda x: gamma / (2.0 * math.pi) / (x * x + h2)
    slope = lambda x: -gamma / math.pi * x / (x * x + h2) ** 2
    by_width = lambda x: (x * x - h2) / (2.0 * math.pi) / (x * x + h2) ** 2
    return value, slope, by_width, gamma


def side_integral(h, centre, spread, gaussian):
    """int_0^inf e^-r h(r) dr for h peaked at r = centre with the given spread: up to 40 spreads
    beyond the centre for a Gaussian, 120 units of r beyond it for a Lorentzian (its tail near
    r = 0 outweighs what e^-r leaves there), and nowhere beyond r = 750, where the factor e^-r
    leaves nothing a double holds."""
    reach = 40.0 * spread if gaussian else 120.0 + 8.0 * spread
    upper = min(750.0, max(centre, 0.0) + reach)
    points = sorted({centre + k * spread for k in (-8, -4, -2, -1, -0.5, 0, 0.5, 1, 2, 4, 8)})
    points = [p for p in points if 0.0 < p < upper]
    # An integrand that changes sign (a slope) is integrated to 1e-13 of the integral of its
    # magnitude: its own integral may be a small remainder of the two lobes.
    size, _ = quad(lambda r: abs(h(r)), 0.0, upper, points=points or None, limit=4000, epsrel=1e-3)
    total, _ = quad(h, 0.0, upper, points=points or None, limit=4000, epsabs=1e-13 * size, epsrel=1e-12)
    return total


def convolution(kind, alpha, beta, width, dt):
    value, slope, by_width, scale = (gaussian if kind == "G" else lorentzian)(width)
    wa, wb = beta / (alpha + beta), alpha / (alpha + beta)
    # The rising side: r = -alpha t, g(dt + r/alpha); the decaying side: r = beta t, g(dt - r/beta).
    ca, sa = -alpha * dt, alpha * scale
    cb, sb = beta * dt, beta * scale
    rise = lambda h: side_integral(lambda r: math.exp(-r) * h(dt + r / alpha), ca, sa, kind == "G")
    decay = lambda h: side_integral(lambda r: math.exp(-r) * h(dt - r / beta), cb, sb, kind == "G")
    ga, gb = rise(value), decay(value)
    v = wa * ga + wb * gb
    d_dt = wa * rise(slope) + wb * decay(slope)
    d_alpha = (gb - ga) * beta / (alpha + beta) ** 2 - wa / alpha**2 * side_integral(
        lambda r: math.exp(-r) * r * slope(dt + r / alpha), ca, sa, kind == "G")
    d_beta = (ga - gb) * alpha / (alpha + beta) ** 2 + wb / beta**2 * side_integral(
        lambda r: math.exp(-r) * r * slope(dt - r / beta), cb, sb, kind == "G")
    d_width = wa * rise(by_width) + wb * decay(by_width)
    return v, d_dt, d_alpha, d_beta, d_width


def cases():
    # Gaussian: standard deviations 1 and 30 microseconds.
    for s in (1.0, 30.0):
        for alpha_s in (0.05, 2.0, 60.0, 600.0):
            for beta_s in (0.01, 0.3, 3.0, 30.0, 37.0, 38.0, 45.0, 100.0, 300.0, 1000.0):
                yield "G", f32(alpha_s / s), f32(beta_s / s), f32(s * s), s
    # Lorentzian: a full width of 2 microseconds.
    for alpha_g in (0.05, 40.0):
        for beta_g in (0.01, 1.0, 38.0, 1000.0):
            yield "L", f32(alpha_g / 2.0), f32(beta_g / 2.0), 2.0, 2.0


def offsets(alpha, beta, s):
    # Across the core, and into each exponential tail as far as it keeps a share of the peak.
    core = [-6.0, -2.0, -1.0, -0.3, 0.0, 0.4, 1.0, 2.5, 6.0]
    ts = {f32(k * s) for k in core}
    for k in (3.0, 10.0):
        if k / alpha > 6.0 * s:
            ts.add(f32(-k / alpha))
        if k / beta > 6.0 * s:
            ts.add(f32(k / beta))
    return sorted(ts)


def main():
    print("# Back-to-back exponentials (rise alpha, decay beta) convolved with a Gaussian (G, width = variance)")
    print("# or a Lorentzian (L, width = FWHM), by numerical quadrature:")
    print("# kind alpha beta width dt V dV/ddt dV/dalpha dV/dbeta dV/dwidth")
    print("# Made by scripts/reference/back_to_back_convolution_reference.py (scipy.integrate.quad)")
    for kind, alpha, beta, width, s in cases():
        for dt in offsets(alpha, beta, s):
            row = convolution(kind, alpha, beta, width, dt)
            print(f"{kind} {alpha:.9g} {beta:.9g} {width:.9g} {dt:.9g} " + " ".join(f"{x:.12e}" for x in row))


if __name__ == "__main__":
    main()
