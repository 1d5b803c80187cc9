#!/usr/bin/python3
"""Reference pattern of two KD7 numors merged on the 0.125-degree grid, computed with numpy and
scipy's CubicSpline (end slopes of the end secants), for tests/library/instrument/numors_to_pattern_test.cpp.

The numors are the fixture kd7_044004 of scripts/reference/make_numor_fixtures.py (first cell at 7.75
degrees, monitor 5.25, cell i of bank b counting 1000 b + i^2 mod 97) and a copy of it whose
first cell lies 0.125 degrees higher and whose monitor is doubled. Each line: 2theta, mean
value, variance, number of contributions.

    /usr/bin/python3 scripts/reference/instrument_kd7_pattern_reference.py tests/data/instrument/kd7_pattern_reference.txt
"""
import sys

import numpy as np
from scipy.interpolate import CubicSpline

cells = np.arange(1, 65)
counts = np.array([[1000 * b + (i * i) % 97 for i in cells] for b in range(1, 10)], dtype=float)
numors = [(7.75, 5.25), (7.875, 10.5)]
m0 = numors[0][1]

curves = []
for theta0, monitor in numors:
    scale = m0 / monitor
    for b in range(9):
        x = theta0 + 15.0 * b + 0.125 * (cells - 1)
        y = counts[b] * scale
        slopes = ((1, (y[1] - y[0]) / (x[1] - x[0])), (1, (y[-1] - y[-2]) / (x[-1] - x[-2])))
        curves.append((x, CubicSpline(x, y, bc_type=slopes), scale))

lo = min(c[0][0] for c in curves)
hi = max(c[0][-1] for c in curves)
n = int(np.floor((hi - lo) * 8 + 0.5)) + 1
with open(sys.argv[1], "w") as f:
    for i in range(n):
        x = lo + i * 0.125
        ys = [(s(x), w) for cx, s, w in curves if cx[0] <= x <= cx[-1]]
        if ys:
            y = sum(v for v, _ in ys) / len(ys)
            var = abs(sum(w * v for v, w in ys)) / len(ys) ** 2
            f.write("%.4f %.6f %.6f %d\n" % (x, y, var, len(ys)))
        else:
            f.write("%.4f 0 1 0\n" % x)
