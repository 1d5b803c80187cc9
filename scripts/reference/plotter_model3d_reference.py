#!/usr/bin/python3
"""Writes tests/data/plotter/model3d_reference.txt: series grids, their five-point quadratic
smoothing along the patterns and then across them (scipy.signal.savgol_filter with a window of 5
and order 2, the two first and two last values of every pass kept), and the vertex coordinates
of the 3-D surface computed with numpy from the surface formulas for a few scale factors.

Run: /usr/bin/python3 scripts/reference/plotter_model3d_reference.py
Per case: "case nx ny", "x" (the nx x values), "grid" (nx*ny values, point index fastest),
"filtered" (the same order), then per scale "scale sx sy sz" followed by "vx", "vy", "vz" lines
(vertex k = j*nx + i, 0-based, built from the unfiltered grid).
"""
import os

import numpy as np
from scipy.signal import savgol_filter


def smooth(values, axis):
    out = values.copy()
    if values.shape[axis] < 5:
        return out
    full = savgol_filter(values, 5, 2, axis=axis, mode="constant")
    if axis == 0:
        out[2:-2, :] = full[2:-2, :]
    else:
        out[:, 2:-2] = full[:, 2:-2]
    return out


def vertices(grid, sx, sy, sz):
    nx, ny = grid.shape
    lo, hi = grid.min(), grid.max()
    i = np.arange(nx)[:, None] * np.ones((1, ny))
    j = np.ones((nx, 1)) * np.arange(ny)[None, :]
    x = i * 3.0 * sx / (nx - 1) - 1.5 * sx
    y = (grid - lo) * 2.5 * sy / (hi - lo) - 2.5 * sy / 3.0
    z = j * 2.0 * sz / (ny - 1) - sz
    return [a.flatten(order="F") for a in (x, y, z)]


def line(name, values):
    return name + " " + " ".join("%.9g" % v for v in values) + "\n"


def main():
    rng = np.random.default_rng(66)
    out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "plotter", "model3d_reference.txt")
    with open(out, "w") as f:
        for nx, ny in ((10, 4), (13, 7)):
            x = np.linspace(10.0, 55.0, nx).astype(np.float32)
            grid = (100.0 + 900.0 * rng.random((nx, ny))).astype(np.float32).astype(np.float64)
            f.write("case %d %d\n" % (nx, ny))
            f.write(line("x", x))
            f.write(line("grid", grid.flatten(order="F")))
            f.write(line("filtered", smooth(smooth(grid, 0), 1).flatten(order="F")))
            for sx, sy, sz in ((1.0, 1.0, 1.0), (0.5, 2.0, 3.0)):
                f.write("scale %g %g %g\n" % (sx, sy, sz))
                vx, vy, vz = vertices(grid, sx, sy, sz)
                f.write(line("vx", vx))
                f.write(line("vy", vy))
                f.write(line("vz", vz))


if __name__ == "__main__":
    main()
