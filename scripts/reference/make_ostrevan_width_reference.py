#!/usr/bin/python3
"""Writes the reference peak widths of the powder-pattern calculator's profile sum, from the
Thompson-Cox-Hastings pseudo-Voigt formula evaluated with numpy.

Usage (from the repository root):

    /usr/bin/python3 scripts/reference/make_ostrevan_width_reference.py

For each set of conditions (wavelength, U, V, W, X and the sizes Ls, Gs) and each reflection of
SrTiO3 (a = 3.905 A) chosen at least 20 degrees in 2theta from the one before, from low to high
angle (the test calculates each alone, an isolated peak):

    c = lambda 180/pi, Y = c / Ls, I_G = (c / Gs)^2
    H_G^2 = U tan^2(theta) + V tan(theta) + W + I_G / cos^2(theta)
    H_L   = X tan(theta) + Y / cos(theta)
    H^5   = H_G^5 + 2.69269 H_G^4 H_L + 2.42843 H_G^3 H_L^2 + 4.47163 H_G^2 H_L^3
            + 0.07842 H_G H_L^4 + H_L^5
    eta   = 1.36603 q - 0.47719 q^2 + 0.11116 q^3, q = H_L / H

Writes tests/data/ostrevan/tch_widths.txt: per set a line "# conditions <name> lambda U V W X Ls
Gs", then "h k l s 2theta H_G H_L H eta" per reflection (s = sin(theta)/lambda, angles and widths
in degrees of 2theta).
"""

from pathlib import Path

import numpy as np

OUT = Path(__file__).resolve().parents[2] / "tests" / "data" / "ostrevan" / "tch_widths.txt"

A = 3.905
# name, lambda, U, V, W, X, Ls, Gs
CONDITIONS = [
    ("default", 1.56, 0.02, -0.02, 0.12, 0.0015, 4900.0, 4900.0),
    ("lorentzian", 1.56, 0.05, -0.03, 0.04, 0.08, 150.0, 300.0),
    ("gaussian", 1.2, 0.3, -0.2, 0.08, 0.0, 20000.0, 120.0),
]
SEPARATION = 20.0
TWO_THETA_MAX = 150.0


def reflections(lam):
    seen = {}
    for h in range(0, 8):
        for k in range(0, h + 1):
            for l in range(0, k + 1):
                n = h * h + k * k + l * l
                if n == 0 or n in seen:
                    continue
                s = np.sqrt(n) / (2.0 * A)
                if s * lam >= 1.0:
                    continue
                seen[n] = (h, k, l, s)
    chosen, last = [], -1.0e9
    for n in sorted(seen):
        h, k, l, s = seen[n]
        tt = 2.0 * np.degrees(np.arcsin(s * lam))
        if tt > TWO_THETA_MAX:
            break
        if tt - last >= SEPARATION:
            chosen.append((h, k, l, s, tt))
            last = tt
    return chosen


def widths(lam, u, v, w, x, ls, gs, s):
    c = lam * 180.0 / np.pi
    y, ig = c / ls, (c / gs) ** 2
    theta = np.arcsin(s * lam)
    t, cos = np.tan(theta), np.cos(theta)
    hg = np.sqrt(u * t * t + v * t + w + ig / cos ** 2)
    hl = x * t + y / cos
    coef = np.array([1.0, 2.69269, 2.42843, 4.47163, 0.07842, 1.0])
    terms = np.array([hg ** (5 - i) * hl ** i for i in range(6)])
    h = float(np.dot(coef, terms)) ** 0.2
    q = hl / h
    eta = np.polyval([0.11116, -0.47719, 1.36603, 0.0], q)
    return hg, hl, h, eta


def main():
    lines = []
    for name, lam, u, v, w, x, ls, gs in CONDITIONS:
        lines.append(f"# conditions {name} {lam} {u} {v} {w} {x} {ls} {gs}")
        for h, k, l, s, tt in reflections(lam):
            hg, hl, fw, eta = widths(lam, u, v, w, x, ls, gs, s)
            lines.append("%d %d %d %.8f %.6f %.8f %.8f %.8f %.6f" % (h, k, l, s, tt, hg, hl, fw, eta))
    OUT.write_text("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
