#!/usr/bin/python3
"""Reference values for the density-map tests, from numpy and scipy.ndimage.

Writes tests/data/densitymaps/smooth_map.txt (a 6 x 5 x 4 periodic map, first index fastest),
its statistics (numpy, float64), and samples of it by scipy.ndimage.map_coordinates with
order 1 and mode "grid-wrap" (periodic trilinear interpolation) at the points of two boxes and
one plane section.  Run: /usr/bin/python3 scripts/reference/make_density_map_references.py
"""
import os
import numpy as np
from scipy import ndimage

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "densitymaps")
n1, n2, n3 = 6, 5, 4
x = np.arange(n1)[:, None, None] / n1
y = np.arange(n2)[None, :, None] / n2
z = np.arange(n3)[None, None, :] / n3
rho = (np.sin(2 * np.pi * x) + 0.5 * np.cos(2 * np.pi * (y + 2 * z)) + 0.25 * np.sin(2 * np.pi * (x - y))
       + 0.01 * np.arange(n1 * n2 * n3).reshape((n3, n2, n1)).transpose(2, 1, 0)).astype(np.float32)


def sample(frac):
    """Periodic trilinear samples at fractional points frac (3 x m)."""
    idx = np.array([frac[0] * n1, frac[1] * n2, frac[2] * n3])
    return ndimage.map_coordinates(rho.astype(np.float64), idx, order=1, mode="grid-wrap")


with open(os.path.join(OUT, "smooth_map.txt"), "w") as f:
    f.write("# n1 n2 n3, then the values with the first index fastest\n%d %d %d\n" % (n1, n2, n3))
    for v in rho.transpose(2, 1, 0).ravel():
        f.write("%.9g\n" % v)
    r = rho.astype(np.float64)
    f.write("# max min mean sd (population)\n%.9g %.9g %.9g %.9g\n" % (r.max(), r.min(), r.mean(), r.std()))

boxes = [(-0.3, 0.6, 0.1, 0.9, -0.2, 1.4), (-1.7, -0.6, 1.2, 2.6, 0.35, 0.05)]
with open(os.path.join(OUT, "box_samples.txt"), "w") as f:
    f.write("# per box: its six limits, then i j k value over (n+1)^3 points, first index fastest\n")
    for b in boxes:
        f.write("box %s\n" % " ".join("%.9g" % c for c in b))
        d = [abs(b[1] - b[0]) / n1, abs(b[3] - b[2]) / n2, abs(b[5] - b[4]) / n3]
        for k in range(n3 + 1):
            for j in range(n2 + 1):
                for i in range(n1 + 1):
                    p = np.array([[b[0] + i * d[0]], [b[2] + j * d[1]], [b[4] + k * d[2]]])
                    f.write("%d %d %d %.9g\n" % (i + 1, j + 1, k + 1, sample(p)[0]))

# Section of axis code 2 (u along the second axis, v along the third) at first index 3.
window, pu, pv, layer = (0.1, -0.3, 1.35, 0.7), 7, 6, 3
with open(os.path.join(OUT, "section_samples.txt"), "w") as f:
    f.write("# axis 2, layer 3, window u0 v0 u1 v1, pu pv, then i j value\n")
    f.write("%.9g %.9g %.9g %.9g %d %d\n" % (window + (pu, pv)))
    for j in range(pv):
        for i in range(pu):
            u = window[0] + i * (window[2] - window[0]) / (pu - 1)
            v = window[1] + j * (window[3] - window[1]) / (pv - 1)
            p = np.array([[(layer - 1) / n1], [u], [v]])
            f.write("%d %d %.9g\n" % (i + 1, j + 1, sample(p)[0]))
