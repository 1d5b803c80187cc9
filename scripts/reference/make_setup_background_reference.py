#!/usr/bin/python3
"""Reference values of the pattern background models, made with numpy and scipy.

Usage: /usr/bin/python3 scripts/reference/make_setup_background_reference.py
Writes tests/data/refinement_setup/background_reference.txt: for each model a header line
"model <name>" with its parameters, then lines "x value". The analytic forms are evaluated with
numpy (polynomial, cosine series, Chebyshev series by numpy.polynomial.chebyshev, the sinc sum of
the Debye-like term), the interpolations with numpy.interp and scipy's natural cubic spline.
"""

from pathlib import Path

import numpy as np
from numpy.polynomial import chebyshev
from scipy.interpolate import CubicSpline

OUT = Path(__file__).resolve().parents[2] / "tests" / "data" / "refinement_setup" / "background_reference.txt"

X = np.linspace(5.0, 125.0, 25)
X_MIN, X_MAX = 5.0, 125.0


def coefficients(n, seed):
    rng = np.random.default_rng(seed)
    return rng.uniform(-2.0, 2.0, n)


def main():
    lines = []

    def emit(name, params, xs, values):
        lines.append("model " + name + " " + " ".join(f"{p:.9g}" for p in params))
        for x, v in zip(xs, values):
            lines.append(f"{x:.9g} {v:.9g}")

    # Polynomial of degree 8 in x/origin - 1 with three inverse powers.
    b = coefficients(12, 1) * np.array([100, 30, 10, 3, 1, 0.3, 0.1, 0.03, 0.01, 50, 500, 5000])
    origin = 40.0
    g = X / origin - 1.0
    p12 = sum(b[j] * g**j for j in range(9)) + b[9] / X + b[10] / X**2 + b[11] / X**3
    emit("polynomial", [origin, *b], X, p12)

    # Debye-like sum.
    lam = 1.5406
    bc = coefficients(6, 2) * 50.0
    dk = np.abs(coefficients(6, 3)) * 3.0 + 0.5
    q = 4.0 * np.pi * np.sin(np.deg2rad(X / 2.0)) / lam
    debye = sum(bc[k] * np.sinc(q * dk[k] / np.pi) for k in range(6))
    emit("debye", [lam, *bc, *dk], X, debye)

    # Cosine series in degrees, with and without the time-of-flight scale 180/x_max.
    b = coefficients(18, 4) * 20.0
    for c in (1.0, 180.0 / X_MAX):
        cos = b[0] + sum(b[j] * np.cos(np.deg2rad(j * c * X)) for j in range(1, 18))
        emit("cosine", [c, *b], X, cos)

    # Chebyshev series over [x_min, x_max], points beyond the range clamped to its ends.
    b = coefficients(24, 5) * 10.0
    xs = np.concatenate([X, [0.0, 130.0]])
    t = np.clip(2.0 * (xs - 0.5 * (X_MAX + X_MIN)) / (X_MAX - X_MIN), -1.0, 1.0)
    emit("chebyshev", [X_MIN, X_MAX, *b], xs, chebyshev.chebval(t, b))

    # Interpolations between points over data at an uneven step.
    data = np.concatenate([np.linspace(10.0, 60.0, 30), np.linspace(61.0, 100.0, 17)])
    p = np.array([14.0, 22.0, 35.0, 47.5, 60.0, 71.0, 83.0, 95.0])
    h = np.array([120.0, 100.0, 93.0, 90.0, 88.5, 85.0, 80.0, 82.0])
    # Linear: flat up to the first point, the last height carried to the end of the data, and
    # the last data point takes the value of the point before it.
    lin = np.interp(data, np.append(p, data[-1]), np.append(h, h[-1]))
    lin[-1] = lin[-2]
    emit("linear " + " ".join(f"{v:.9g}" for v in p) + " | " + " ".join(f"{v:.9g}" for v in h), [], data, lin)
    # Natural cubic spline through the points and the appended end point; flat before P_1.
    cs = CubicSpline(np.append(p, data[-1]), np.append(h, h[-1]), bc_type="natural")
    spl = np.where(data <= p[0], h[0], cs(data))
    emit("spline " + " ".join(f"{v:.9g}" for v in p) + " | " + " ".join(f"{v:.9g}" for v in h), [], data, spl)

    OUT.parent.mkdir(parents=True, exist_ok=True)
    header = [
        "# Background models evaluated with numpy and scipy.",
        "# Made by scripts/reference/make_setup_background_reference.py; regenerate with",
        "#   /usr/bin/python3 scripts/reference/make_setup_background_reference.py",
    ]
    OUT.write_text("\n".join(header + lines) + "\n")


if __name__ == "__main__":
    main()
