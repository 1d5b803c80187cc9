#!/usr/bin/python3
"""Scattering vectors of diffractometer settings from python3-xrayutilities' QConversion.

The circles: omega and phi turn about z in the negative sense, chi about y in the positive
sense (sample axes, outer to inner: omega, chi, phi); the detector turns the beam, which runs
along +y, by gamma about z (negative sense, from y towards x) after raising it by nu about x.
Ang2Q gives k (= 2 pi / lambda) times the vector in the frame of the innermost circle; the
table keeps it divided by 2 pi, in reciprocal angstrom without the factor.

Writes tests/data/diffractometer/circle_reference.txt, one setting a line:
lambda omega chi phi gamma nu qx qy qz.
"""
import os
import numpy as np
import xrayutilities as xu

LAMBDA = 1.25
rng = np.random.default_rng(20261219)


def main():
    qconv = xu.QConversion(["z-", "y+", "z-"], ["z-", "x+"], [0, 1, 0], wl=LAMBDA)
    rows = []
    for _ in range(40):
        om, chi, phi = rng.uniform(-180, 180), rng.uniform(-100, 100), rng.uniform(-180, 180)
        gam, nu = rng.uniform(-150, 150), rng.uniform(-40, 40)
        q = np.array(qconv(om, chi, phi, gam, nu, wl=LAMBDA)).ravel() / (2 * np.pi)
        rows.append(" ".join(f"{v:.10g}" for v in [LAMBDA, om, chi, phi, gam, nu, *q]))
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "tests", "data", "diffractometer", "circle_reference.txt")
    with open(out, "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
