#!/usr/bin/python3
"""Reference vertices of an isosurface from skimage.measure.marching_cubes.

A random periodic 0/1 grid of 5 x 6 x 7 points, padded periodically by one layer on each upper
face, is meshed at level 0.5 (the classic method, vertices on edges only); there every vertex lies at the midpoint of a crossed edge. Writes
tests/data/densitymaps/binary_grid_vertices.txt: the grid (first index fastest), then the
distinct vertices as integers 2 n x (twice the grid index, 0-based), sorted.
Run: /usr/bin/python3 scripts/reference/densitymaps_binary_grid_vertices.py
"""
import os
import numpy as np
from skimage import measure

n = (5, 6, 7)
rng = np.random.default_rng(41)
grid = (rng.random(n) < 0.4).astype(np.float32)
padded = np.pad(grid, ((0, 1), (0, 1), (0, 1)), mode="wrap")
verts, faces, _, _ = measure.marching_cubes(padded, level=0.5, method="lorensen")
distinct = sorted({tuple(int(round(2 * c)) for c in v) for v in verts})
out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "densitymaps", "binary_grid_vertices.txt")
with open(out, "w") as f:
    f.write("# n1 n2 n3, values (first index fastest), count, then 2*index vertices\n")
    f.write("%d %d %d\n" % n)
    f.write(" ".join("%d" % v for v in grid.transpose(2, 1, 0).ravel()) + "\n")
    f.write("%d\n" % len(distinct))
    for v in distinct:
        f.write("%d %d %d\n" % v)
