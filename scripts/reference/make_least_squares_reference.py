#!/usr/bin/python3
"""Minima of least-squares test problems by scipy.optimize.least_squares, for the fits'
tests: three problems of More, Garbow and Hillstrom (ACM TOMS 7, 1981) and two peak models
on fixed synthetic patterns, whose points are written into the table too.

Regenerate with
    /usr/bin/python3 scripts/reference/make_least_squares_reference.py > tests/data/leastsquares/least_squares_minima.txt

Format: a line "problem <name> <m> <n>", a line "start" with n values, a line "minimum" with n
values, a line "ssq" with the sum of squares at the minimum; the peak models add m lines
"point x y sigma" after their name line (residuals (model - y) / sigma).
"""
import numpy as np
from scipy.optimize import least_squares

BARD_Y = [0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39, 0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39]
KO_Y = [0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246]
KO_U = [4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625]


def bard(x):
    i = np.arange(1, 16)
    u, v = i, 16 - i
    w = np.minimum(u, v)
    return np.array(BARD_Y) - (x[0] + u / (x[1] * v + x[2] * w))


def kowalik_osborne(x):
    u = np.array(KO_U)
    return np.array(KO_Y) - x[0] * (u * u + u * x[1]) / (u * u + u * x[2] + x[3])


def osborne1_data():
    return [0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818, 0.784, 0.751, 0.718, 0.685, 0.658,
            0.628, 0.603, 0.580, 0.558, 0.538, 0.522, 0.506, 0.490, 0.478, 0.467, 0.457, 0.448, 0.438, 0.431,
            0.424, 0.420, 0.414, 0.411, 0.406]


def osborne1(x):
    t = 10.0 * np.arange(33)
    return np.array(osborne1_data()) - (x[0] + x[1] * np.exp(-t * x[3]) + x[2] * np.exp(-t * x[4]))


def gaussian(p, x):
    a, c, h, b0, b1 = p
    return a * np.exp(-4 * np.log(2) * ((x - c) / h) ** 2) + b0 + b1 * x


def pseudo_voigt(p, x):
    a, c, h, eta, b0, b1 = p
    z = (x - c) / h
    return a * (eta / (1 + 4 * z * z) + (1 - eta) * np.exp(-4 * np.log(2) * z * z)) + b0 + b1 * x


def pattern(model, truth, seed, n):
    rng = np.random.RandomState(seed)
    x = np.linspace(10.0, 30.0, n).astype(np.float32).astype(float)
    y = rng.poisson(model(truth, x)).astype(float)
    y = np.maximum(y, 1.0)
    return x, y, np.sqrt(y)


def report(name, fun, x0, points=None):
    r = least_squares(fun, np.array(x0, float), method="trf", xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=20000)
    m = len(fun(np.array(x0, float)))
    print(f"problem {name} {m} {len(x0)}")
    if points is not None:
        for xi, yi, si in zip(*points):
            print(f"point {xi:.7g} {yi:.7g} {si:.9g}")
    print("start " + " ".join(f"{v:.9g}" for v in x0))
    print("minimum " + " ".join(f"{v:.9g}" for v in r.x))
    print(f"ssq {2 * r.cost:.9g}")


def main():
    print("# Minima by scipy.optimize.least_squares (trf, tolerances 1e-15); made by")
    print("# scripts/reference/make_least_squares_reference.py")
    report("Bard", bard, [1, 1, 1])
    report("Kowalik-Osborne", kowalik_osborne, [0.25, 0.39, 0.415, 0.39])
    report("Osborne-1", osborne1, [0.5, 1.5, -1.0, 0.01, 0.02])
    x, y, s = pattern(gaussian, [800.0, 19.3, 1.4, 40.0, 0.5], 11, 201)
    # Values as the tests read them: single-precision points.
    x, y, s = (np.float32(v).astype(float) for v in (x, y, s))
    report("Gaussian", lambda p: (gaussian(p, x) - y) / s, [600.0, 19.0, 2.0, 30.0, 0.0], (x, y, s))
    x, y, s = pattern(pseudo_voigt, [500.0, 21.7, 0.9, 0.4, 25.0, 0.3], 23, 241)
    x, y, s = (np.float32(v).astype(float) for v in (x, y, s))
    report("Pseudo-Voigt", lambda p: (pseudo_voigt(p, x) - y) / s, [400.0, 21.5, 1.2, 0.5, 20.0, 0.0], (x, y, s))


if __name__ == "__main__":
    main()
