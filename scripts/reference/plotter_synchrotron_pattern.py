#!/usr/bin/python3
"""Makes tests/data/plotter/sync_mono.dat: a synthetic synchrotron powder pattern in free
x, y, sigma columns (2theta in degrees, counts, their standard deviation), for the test that takes
a measured pattern through the plotter's peak search and its Pravik export, the indexing program
and the refinement (tests/plotter/window/indexing_chain_window_test.cpp).

The lattice is a monoclinic one of jadarite's size, P 21/c, a 6.8238, b 13.8007, c 6.7622 A,
beta 111.075 degrees, at the wavelength 0.413529 A of a beam line. Every reflection the space
group allows gives a Gaussian peak of full width at half maximum 0.01 degree (the refinement's
U, V, W = 0, 0, 0.0001 with X = Y = 0) at its Bragg angle plus a zero shift of -0.004 degree, of
an intensity drawn once from a fixed seed (decreasing with sin(theta)/lambda as a displacement
factor of 1.5 A^2 would), over a flat background of 200 counts, with Poisson noise of the same
seed: 2.5 to 9.5 degrees in steps of 0.002 degree.

Usage: /usr/bin/python3 scripts/reference/plotter_synchrotron_pattern.py tests/data/plotter
"""
import math
import os
import sys

import numpy as np

A, B, C, BETA = 6.8238, 13.8007, 6.7622, 111.075
WAVE = 0.413529
ZERO = -0.004
FWHM = 0.01
FIRST, STEP, LAST = 2.5, 0.002, 9.5
BACKGROUND = 200.0
SEED = 62


def allowed(h, k, l):
    """The reflection conditions of P 1 21/c 1: h0l with l even, 0k0 with k even."""
    if k == 0 and l % 2:
        return False
    if h == 0 and l == 0 and k % 2:
        return False
    return (h, k, l) != (0, 0, 0)


def peaks(rng):
    """(2theta, intensity) of every distinct allowed reflection below LAST + 0.1 degree."""
    cb, sb = math.cos(math.radians(BETA)), math.sin(math.radians(BETA))
    s_max = math.sin(math.radians(LAST + 0.1) / 2) / WAVE
    out = {}
    for h in range(-8, 9):
        for k in range(0, 15):
            for l in range(-8, 9):
                if not allowed(h, k, l):
                    continue
                q = (h * h / A**2 + l * l / C**2 - 2 * h * l * cb / (A * C)) / sb**2 + k * k / B**2
                s = math.sqrt(q) / 2
                if s > s_max:
                    continue
                # A reflection and its Friedel mate (k and -k) fall together: one peak of both.
                key = (h, k, l) if k > 0 or (h, l) >= (0, 0) else (-h, k, -l)
                tt = 2 * math.degrees(math.asin(s * WAVE))
                out[key] = tt
    items = sorted(out.items(), key=lambda kv: (kv[1], kv[0]))
    return [(tt, rng.uniform(0.2, 1.0) * math.exp(-2 * 1.5 * (math.sin(math.radians(tt / 2)) / WAVE) ** 2))
            for _, tt in items]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/data/plotter"
    rng = np.random.default_rng(SEED)
    x = np.round(np.arange(FIRST, LAST + STEP / 2, STEP), 4)
    sigma = FWHM / (2 * math.sqrt(2 * math.log(2)))
    y = np.full_like(x, BACKGROUND)
    for tt, intensity in peaks(rng):
        centre = tt + ZERO
        y += 30000.0 * intensity * np.exp(-0.5 * ((x - centre) / sigma) ** 2)
    counts = rng.poisson(y)
    with open(os.path.join(folder, "sync_mono.dat"), "w") as out:
        for xi, yi in zip(x, counts):
            out.write(f"{xi:10.4f} {yi:10d} {math.sqrt(max(yi, 1)):10.3f}\n")


if __name__ == "__main__":
    main()
