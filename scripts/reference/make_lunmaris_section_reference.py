#!/usr/bin/python3
"""Reference values of density-map sections for tests/fourier/lunmaris/map_sections_test.cpp.

Regenerate with:  /usr/bin/python3 scripts/reference/make_lunmaris_section_reference.py > tests/data/lunmaris/section_reference.txt

The map is the 8 x 6 x 5 grid rho[i, j, k] = ((7 i + 13 j + 29 k) mod 17) - 8 + 0.25 i (indices
from 0, first fastest in the files). Sections are sampled by scipy.ndimage.map_coordinates with
linear interpolation on the periodic grid (order 1, mode grid-wrap); the Cartesian frame has x
along a* and z along c. As in the program, a fractional or Cartesian coordinate of magnitude at
most 1e-4 counts as 0.
"""
import math
import numpy as np
from scipy import ndimage

NA, NB, NC = 8, 6, 5
GRID = (NA, NB, NC)
rho = np.zeros(GRID)
for i in range(NA):
    for j in range(NB):
        for k in range(NC):
            rho[i, j, k] = ((7 * i + 13 * j + 29 * k) % 17) - 8 + 0.25 * i


def orthogonal(cell):
    a, b, c, al, be, ga = cell
    ca, cb, cg = (math.cos(math.radians(t)) for t in (al, be, ga))
    sa = math.sin(math.radians(al))
    vol = a * b * c * math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    # Columns: the Cartesian components of a, b and c.
    m = np.array([[vol / (b * c * sa), 0.0, 0.0],
                  [a * (cg - cb * ca) / sa, b * sa, 0.0],
                  [a * cb, b * ca, c]])
    return m, np.linalg.inv(m)


AXES = {1: (0, 1, 2), 2: (1, 2, 0), 3: (2, 0, 1)}


def snap(v):
    return np.where(np.abs(v) <= 1e-4, 0.0, v)


def reduce(u):
    return (u + 10) - math.floor(u + 10)


def layer_range(interval, step, nd):
    def nint(v):
        return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)
    l1 = min(max(nint(interval[0] / step), 1), nd)
    l2 = min(max(nint(interval[1] / step), 1), nd)
    return range(l1, l2 + 1)


def passes(v, kind):
    return kind == "all" or (v >= 0 if kind == "positive" else v < 0)


def grid_section(direction, index, intervals, kind):
    h, v, d = AXES[direction]
    nh, nv, nd = GRID[h], GRID[v], GRID[d]
    layers = [index] if intervals is None else [l for iv in intervals for l in layer_range(iv, 1.0 / nd, nd)]
    out = np.zeros((nh + 1, nv + 1))
    for layer in layers:
        for i in range(nh + 1):
            for j in range(nv + 1):
                p = [0, 0, 0]
                p[h], p[v], p[d] = i % nh, j % nv, (layer - 1) % nd
                value = rho[p[0], p[1], p[2]]
                if passes(value, kind):
                    out[i, j] += value
    return out


def oblique_section(cell, direction, index, intervals, kind):
    m, minv = orthogonal(cell)
    h, v, d = AXES[direction]
    nh, nv, nd = GRID[h], GRID[v], GRID[d]
    depth = (index - 1) / nd
    corners = []
    for fh, fv in ((0, 0), (0, 1), (1, 1), (1, 0)):
        x = [0.0, 0.0, 0.0]
        x[h], x[v], x[d] = fh, fv, depth
        corners.append(snap(m @ np.array(x)))
    xmin, xmax = min(c[h] for c in corners), max(c[h] for c in corners)
    ymin, ymax = min(c[v] for c in corners), max(c[v] for c in corners)
    px, py = (xmax - xmin) / (2 * nh), (ymax - ymin) / (2 * nv)
    layers = [index] if intervals is None else [l for iv in intervals for l in layer_range(iv, 1.0 / nd, nd)]
    out = np.zeros((2 * nh + 1, 2 * nv + 1))
    for layer in layers:
        x = [0.0, 0.0, 0.0]
        x[d] = (layer - 1) / nd
        fixed = snap(m @ np.array(x))[d]
        plane = np.take(rho, (layer - 1) % nd, axis=d)
        # The remaining two axes of the slice keep their order a, b, c.
        rest = [a for a in range(3) if a != d]
        for i in range(2 * nh + 1):
            for j in range(2 * nv + 1):
                c = [0.0, 0.0, 0.0]
                c[h], c[v], c[d] = xmin + i * px, ymin + j * py, fixed
                f = snap(minv @ np.array(c))
                coords = [[reduce(f[a]) * GRID[a]] for a in rest]
                value = ndimage.map_coordinates(plane, coords, order=1, mode="grid-wrap")[0]
                if passes(value, kind):
                    out[i, j] += value
    return out


def plane_section(cell, theta, phi, extent, offset, sum_range):
    m, minv = orthogonal(cell)
    t, f = math.radians(theta), math.radians(phi)
    sh = abs(extent[1] - extent[0]) / 49
    sv = abs(extent[3] - extent[2]) / 49
    depths = [offset]
    if sum_range is not None:
        w0, w1 = offset - abs(sum_range[0]), offset + abs(sum_range[1])
        depths = [w0 + n * (w1 - w0) / 10 for n in range(11)]
    out = np.zeros((50, 50))
    for w in depths:
        for i in range(50):
            for j in range(50):
                hh, vv = extent[0] + i * sh, extent[2] + j * sv
                q = math.cos(t) * hh + math.sin(t) * w
                c = np.array([math.cos(f) * q - math.sin(f) * vv, math.sin(f) * q + math.cos(f) * vv,
                              -math.sin(t) * hh + math.cos(t) * w])
                x = snap(minv @ c)
                coords = [[reduce(x[a]) * GRID[a]] for a in range(3)]
                out[i, j] += ndimage.map_coordinates(rho, coords, order=1, mode="grid-wrap")[0]
    return out


def emit(name, values):
    m1, m2 = values.shape
    print(f"case {name} {m1} {m2}")
    for j in range(m2):
        for i in range(m1):
            print(f"{values[i, j]:.6f}")


# The text export of direction 3 (z across, x down the lines) at layer 4 along y: the numpy slice
# of the map closed by its first plane on each upper face, in the file's order (z outer, x inner).
closed = np.pad(rho, ((0, 1), (0, 1), (0, 1)), mode="wrap")
emit("asc_d3_i4", closed[:, 3, :])
emit("grid_d1_i3", grid_section(1, 3, None, "all"))
emit("grid_d2_sum_positive", grid_section(2, 1, [(0.0, 0.5)], "positive"))
emit("grid_d3_sum_negative", grid_section(3, 1, [(0.1, 0.3), (0.6, 0.7)], "negative"))
emit("oblique_hex_d1_i2", oblique_section((5, 5, 7, 90, 90, 120), 1, 2, None, "all"))
emit("oblique_mono_d3_sum", oblique_section((6, 5, 7, 90, 105, 90), 3, 4, [(0.1, 0.3), (0.6, 0.7)], "all"))
emit("plane_hex", plane_section((5, 5, 7, 90, 90, 120), 30, 20, (-2, 3, -1, 4), 0.7, None))
emit("plane_ortho_sum", plane_section((5, 6, 7, 90, 90, 90), 50, -35, (0, 4, -3, 2), 1.2, (0.5, 0.5)))
