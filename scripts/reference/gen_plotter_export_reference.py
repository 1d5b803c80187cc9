#!/usr/bin/python3
"""Reference of the plotter's free-format export: an uneven 25-point profile and its values on
the even grid from xmin to xmax, by scipy's cubic spline with end-secant slopes.

    /usr/bin/python3 scripts/reference/gen_plotter_export_reference.py
"""
import os

import numpy as np
from scipy.interpolate import CubicSpline

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "plotter", "export_spline.txt")

i = np.arange(25)
x = (10.0 + 0.1 * i + 0.02 * np.sin(i)).astype(np.float32).astype(float)
y = (100.0 + 300.0 * np.exp(-((x - 11.0) / 0.3) ** 2)).astype(np.float32).astype(float)
s0 = (y[1] - y[0]) / (x[1] - x[0])
s1 = (y[-1] - y[-2]) / (x[-1] - x[-2])
spline = CubicSpline(x, y, bc_type=((1, s0), (1, s1)))
grid = x[0] + (x[-1] - x[0]) / 24 * i
with open(OUT, "w") as f:
    f.write("# x y (the profile), then the spline on the even grid\n")
    for a, b in zip(x, y):
        f.write("%.7g %.7g\n" % (a, b))
    for v in spline(grid):
        f.write("%.7g\n" % v)
