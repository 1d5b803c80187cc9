#!/usr/bin/python3
"""Reference contour lines of the plotter's line contour map (type 1) from skimage.

The series is six patterns of a Gaussian ridge moving with temperature: pattern k (1..6) holds
y = 50 + 900 exp(-(x - c)^2 / 20), c = 25 + 0.5 k, at x = 20 + 0.2 i (i = 0..100), in single
precision as the plotter keeps it. The map draws ten levels spread evenly strictly inside the
z range: zmin + (zmax - zmin) (k + 1) / 11, k = 0..9. skimage.measure.find_contours traces
each level by marching squares; its vertices lie where a contour crosses a grid line.
Also writes the probes of the custom fill (see the end). Writes
tests/data/plotter/contour_lines_reference.txt: nx ny, zmin zmax, the levels, then per
level its number of lines and, for each line, its vertex count and vertices (i j) in grid steps
(i along x, j along the patterns); consecutive vertices of a line are joined by a segment.
Run: /usr/bin/python3 scripts/reference/gen_plotter_contour_lines_reference.py
"""
import os
import numpy as np
from skimage import measure

nx, ny = 101, 6
f32 = np.float32
z = np.zeros((ny, nx), dtype=np.float32)
for k in range(1, ny + 1):
    x = f32(20.0) + f32(0.2) * np.arange(nx, dtype=np.float32)
    c = f32(25.0) + f32(0.5) * f32(k)
    d = x - c
    z[k - 1, :] = f32(50.0) + f32(900.0) * np.exp(-(d * d) / f32(20.0))
zmin, zmax = float(z.min()), float(z.max())
levels = [zmin + (zmax - zmin) * (k + 1) / 11.0 for k in range(10)]
out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "plotter", "contour_lines_reference.txt")
with open(out, "w") as f:
    f.write("# nx ny, zmin zmax, level count and levels, then per level: lines, per line: count and vertices i j\n")
    f.write("%d %d\n" % (nx, ny))
    f.write("%.9g %.9g\n" % (zmin, zmax))
    f.write("%d %s\n" % (len(levels), " ".join("%.9g" % l for l in levels)))
    for lev in levels:
        lines = measure.find_contours(z.astype(np.float64), lev)
        f.write("%d\n" % len(lines))
        for line in lines:
            f.write("%d\n" % len(line))
            for p in line:
                f.write("%.6f %.6f\n" % (p[1], p[0]))

# The custom fill (type 5) with 4 levels over the same series: level k (1..4) is
# zmin + (zmax - zmin) k / 4, and a value takes colour 1 + the number of levels 1..3 at or below
# it. Probes are the interior nodes whose eight neighbours take the same colour (the fill there
# cannot change colour): tests/data/plotter/contour_fill_probes.txt lists i j and the colour.
v = [zmin + (zmax - zmin) * k / 4.0 for k in range(1, 5)]
band = 1 + np.searchsorted(np.array(v[:3]), z.astype(np.float64), side="right")
probes = []
for j in range(1, ny - 1):
    for i in range(1, nx - 1):
        block = band[j - 1:j + 2, i - 1:i + 2]
        if (block == band[j, i]).all():
            probes.append((i, j, int(band[j, i])))
out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "plotter", "contour_fill_probes.txt")
with open(out, "w") as f:
    f.write("# nx ny, probe count, then per probe: i j colour (1..4) of the 4-level custom fill\n")
    f.write("%d %d\n%d\n" % (nx, ny, len(probes)))
    for p in probes:
        f.write("%d %d %d\n" % p)
