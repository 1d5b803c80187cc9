#!/usr/bin/python3
"""Reference pattern of the KA7 fixture ka7_011001 (scripts/reference/make_numor_fixtures.py) merged with a
calibration, computed with numpy and scipy's CubicSpline (end slopes of the end secants), for
tests/library/instrument/numors_to_pattern_test.cpp.

Fixture: frames k = 1..3 at 10 + 0.5 k degrees with monitors 1000 + k; cell j of frame k counts
100 k + j. Calibration: detector 1 shifted by 0.25 degrees, detector d (d >= 2) placed
-0.75 (d - 1) degrees from detector 1, efficiency of counts position p = 1 + 0.01 p. Detector d
is stored at position p = 26 - d. Values are normalised to M0 = 1001 (the first frame's monitor) by
each frame's monitor and divided by the efficiency; the variance weight of a contribution is
M0 / (e m) of the frame nearest the point. Each line: 2theta, mean value, variance, contributions.

    /usr/bin/python3 scripts/reference/instrument_ka7_pattern_reference.py tests/data/instrument/ka7_pattern_reference.txt
"""
import sys

import numpy as np
from scipy.interpolate import CubicSpline

n, frames = 25, np.arange(1, 4)
angles = 10.0 + 0.5 * frames
monitors = 1000.0 + frames
m0 = monitors[0]
pos = [0.25] + [-0.75 * (d - 1) for d in range(2, n + 1)]

curves = []
for d in range(1, n + 1):
    p = n - d + 1
    e = 1.0 + 0.01 * p
    theta = angles + pos[0] + (pos[d - 1] if d > 1 else 0.0)
    scale = m0 / (e * monitors)
    values = (100.0 * frames + p) * scale
    slopes = ((1, (values[1] - values[0]) / (theta[1] - theta[0])),
              (1, (values[-1] - values[-2]) / (theta[-1] - theta[-2])))
    curves.append((theta, CubicSpline(theta, values, bc_type=slopes), scale))

lo = min(c[0][0] for c in curves)
hi = max(c[0][-1] for c in curves)
step = 0.5
count = int(np.floor((hi - lo) / step + 0.5)) + 1
tol = 1e-3 * step
with open(sys.argv[1], "w") as f:
    for i in range(count):
        x = lo + i * step
        ys, var = [], 0.0
        for theta, spline, scale in curves:
            if theta[0] - tol <= x <= theta[-1] + tol:
                y = float(spline(x))
                ys.append(y)
                var += scale[int(np.argmin(np.abs(theta - x)))] * y
        if ys:
            f.write("%.5f %.6f %.6f %d\n" % (x, sum(ys) / len(ys), abs(var) / len(ys) ** 2, len(ys)))
        else:
            f.write("%.5f 0 1 0\n" % x)
