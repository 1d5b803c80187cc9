#!/usr/bin/python3
"""Reference of the indexing program's least squares: lines of an orthorhombic and a hexagonal
cell with a fixed-seed 0.01 degree noise, fitted by scipy's weighted least squares in the
reciprocal lengths (weights 1/dQ, dQ the Q window of a 0.045 degree 2-theta error); the fitted
direct cell and its standard deviations (covariance scaled by S/(m-n), propagated to a = 1/a*).

Regenerate with:  /usr/bin/python3 scripts/reference/make_pravik_lsq_reference.py tests/data/indexing/lsq_reference.txt
"""
import math
import random
import sys

import numpy as np
from scipy.optimize import least_squares

WAVE = 1.540598
CASES = [
    ("orthorhombic", 4, (5.4423, 7.6401, 5.3796)),
    ("hexagonal", 3, (3.2498, 5.2066)),
]


def q_model(system, p, hkl):
    h, k, l = hkl
    if system == 4:
        return h * h * p[0] ** 2 + k * k * p[1] ** 2 + l * l * p[2] ** 2
    return (h * h + h * k + k * k) * p[0] ** 2 + l * l * p[1] ** 2


def main(out):
    rng = random.Random(7)
    with open(out, "w") as f:
        f.write("# system code, then lines: h k l 2theta_obs dQ; then the fitted cell and its deviations\n")
        for name, system, cell in CASES:
            if system == 4:
                p0 = [1.0 / x for x in cell]
                hkls = [(h, k, l) for h in range(4) for k in range(5) for l in range(4) if (h, k, l) != (0, 0, 0)]
            else:
                p0 = [2.0 / (math.sqrt(3.0) * cell[0]), 1.0 / cell[1]]
                hkls = [(h, k, l) for h in range(4) for k in range(h + 1) for l in range(5) if (h, l) != (0, 0)]
            lines = []
            for hkl in hkls:
                q = q_model(system, p0, hkl)
                s = math.sqrt(q) * WAVE / 2.0
                if s >= math.sin(math.radians(60.0)):
                    continue
                tt = 2.0 * math.degrees(math.asin(s)) + rng.gauss(0.0, 0.01)
                theta = math.radians(tt / 2.0)
                dq = 8.0 * math.sin(theta) * math.cos(theta) / WAVE ** 2 * math.radians(0.045 / 2.0)
                lines.append((hkl, tt, dq))
            lines = lines[:24]

            def residuals(p):
                out = []
                for hkl, tt, dq in lines:
                    q_obs = (math.sin(math.radians(tt / 2.0)) / (WAVE / 2.0)) ** 2
                    out.append((q_obs - q_model(system, p, hkl)) / dq)
                return np.array(out)

            fit = least_squares(residuals, np.array(p0) * 1.001, xtol=1e-15, ftol=1e-15, gtol=1e-15)
            J = fit.jac
            S = float(np.sum(fit.fun ** 2))
            cov = np.linalg.inv(J.T @ J) * S / (len(lines) - len(p0))
            p = fit.x
            if system == 4:
                direct = [1.0 / x for x in p]
                sd = [math.sqrt(cov[i, i]) / p[i] ** 2 for i in range(3)]
            else:
                direct = [2.0 / (math.sqrt(3.0) * p[0]), 1.0 / p[1]]
                sd = [2.0 / math.sqrt(3.0) * math.sqrt(cov[0, 0]) / p[0] ** 2, math.sqrt(cov[1, 1]) / p[1] ** 2]
            f.write("%s %d %d\n" % (name, system, len(lines)))
            for (h, k, l), tt, dq in lines:
                f.write("%d %d %d %.6f %.8e\n" % (h, k, l, tt, dq))
            f.write(" ".join("%.6f" % x for x in direct) + "\n")
            f.write(" ".join("%.6e" % x for x in sd) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/data/indexing/lsq_reference.txt")
