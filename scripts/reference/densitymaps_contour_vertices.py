#!/usr/bin/python3
"""Reference contour vertices from skimage.measure.find_contours (marching squares).

Where a contour crosses a side of a grid square both methods interpolate linearly along that
side, so the ends of the segments on grid lines are vertices of find_contours. Writes
tests/data/densitymaps/contour_vertices.txt: the 9 x 7 field d(i, j) (first index fastest,
coordinates x = i - 1, y = j - 1), the levels, then per level its vertices (x y).
Run: /usr/bin/python3 scripts/reference/densitymaps_contour_vertices.py
"""
import os
import numpy as np
from skimage import measure

ni, nj = 9, 7
i = np.arange(ni)[:, None]
j = np.arange(nj)[None, :]
d = (np.sin(0.7 * i) * np.cos(0.5 * j) + 0.05 * i * j + 0.013 * (i * i - j)).astype(np.float32)
levels = [-0.35, 0.05, 0.4, 0.8]
out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "densitymaps", "contour_vertices.txt")
with open(out, "w") as f:
    f.write("# ni nj, d (first index fastest), levels, then per level: count and vertices x y\n")
    f.write("%d %d\n" % (ni, nj))
    f.write(" ".join("%.9g" % v for v in d.T.ravel()) + "\n")
    f.write("%d %s\n" % (len(levels), " ".join("%.9g" % l for l in levels)))
    for lev in levels:
        pts = {(round(float(p[0]), 6), round(float(p[1]), 6))
               for c in measure.find_contours(d.astype(np.float64), np.float32(lev)) for p in c}
        f.write("%d\n" % len(pts))
        for p in sorted(pts):
            f.write("%.7f %.7f\n" % p)
