#!/usr/bin/python3
"""Reference Lorentz-polarisation factors and cylinder transmission factors, made with numpy.

Usage: /usr/bin/python3 scripts/reference/make_setup_lp_reference.py
Writes tests/data/refinement_setup/lp_reference.txt, one case a line:
"ilo job ins cthm K mu switch sent0 psd two_theta lp". The factors are the textbook ones:
Lorentz 1/(2 sin^2(theta) cos(theta)); polarisation (1 + Cthm cos^2(2theta)) behind a
monochromator of cos^2(2theta_M) = Cthm, or (1 - K + K cos^2(2theta)) for a partly polarised
beam of polarisation K; cylinder transmission by Hewat's formula
exp(-(1.7133 - 0.0368 s^2) muR + (0.0927 + 0.375 s^2) muR^2); flat-plate transmission
exp(-muR/cos(theta))/cos(theta) with the polarisation averaged over the monochromator's mosaic
and perfect limits; the position-sensitive detector factor 1 + sin(omega)/sin(2theta - omega);
and below the low-angle cut t0 the factor sin(theta)/sin(t0/2).
"""

from pathlib import Path

import numpy as np

OUT = Path(__file__).resolve().parents[2] / "tests" / "data" / "refinement_setup" / "lp_reference.txt"


def lp(ilo, job, ins, cthm, k, mu, switch, sent0, psd, tt):
    th = np.deg2rad(tt / 2.0)
    s, c = np.sin(th), np.cos(th)
    p2 = np.cos(2.0 * th) ** 2
    f0 = 1.0
    t0 = np.deg2rad(sent0 / 2.0)
    if sent0 > 0 and ilo in (0, 3, -1) and job in (0, 2) and s <= np.sin(t0):
        f0 = s / np.sin(t0)
    fs = 1.0 + np.sin(np.deg2rad(psd)) / np.sin(np.deg2rad(tt - psd)) if ilo == 1 else 1.0
    a = 1.0
    if mu >= 1e-6:
        if ilo in (0, 3, -2) and switch == 2:
            a = np.exp(-(1.7133 - 0.0368 * s * s) * mu + (0.0927 + 0.375 * s * s) * mu * mu)
        elif ilo == 2:
            a = np.exp(-mu / c) / c
    if ilo != -1:
        a /= 2.0 * s * s * c * fs
    if job in (0, 2):
        if ins == 4 or ilo in (3, -2):
            a *= 1.0 - k + k * p2
        elif ilo in (0, 1):
            a *= f0 * (1.0 + cthm * p2)
        elif ilo == 2:
            r = np.sqrt(cthm)
            a *= f0 * (k * (1 + cthm * p2) / (1 + cthm) + (1 - k) * (1 + r * p2) / (1 + r))
    return a


CASES = [
    # ilo job ins cthm K mu switch sent0 psd
    (0, 0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0),
    (0, 0, 0, 1.0, 0.0, 0.0, 0, 0.0, 0.0),
    (0, 0, 0, 0.7998, 0.0, 0.0, 0, 10.0, 0.0),
    (0, 1, 0, 0.7998, 0.0, 0.0, 0, 0.0, 0.0),
    (0, 1, 0, 0.0, 0.0, 0.8, 2, 0.0, 0.0),
    (-2, 0, 0, 0.0, 0.95, 1.2, 2, 0.0, 0.0),
    (3, 0, 0, 0.0, 0.95, 0.0, 0, 0.0, 0.0),
    (2, 0, 0, 0.8, 0.5, 0.3, 1, 0.0, 0.0),
    (1, 0, 0, 0.8, 0.0, 0.0, 0, 0.0, 4.0),
    (-1, 0, 4, 0.0, 0.9, 0.0, 0, 0.0, 0.0),
    (-1, 1, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0),
]
ANGLES = [6.0, 12.0, 25.0, 47.3, 90.0, 121.5, 150.0]


def main():
    lines = [
        "# Lorentz-polarisation factors evaluated with numpy.",
        "# Made by scripts/reference/make_setup_lp_reference.py; regenerate with",
        "#   /usr/bin/python3 scripts/reference/make_setup_lp_reference.py",
        "# ilo job ins cthm K mu switch sent0 psd two_theta lp",
    ]
    for case in CASES:
        for tt in ANGLES:
            value = lp(*case, tt)
            lines.append(" ".join(f"{v:.9g}" for v in (*case, tt, value)))
    OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
