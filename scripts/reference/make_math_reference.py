#!/usr/bin/python3
"""Reference tables for the linear-algebra and spline tests, made with numpy and scipy.

Run with Debian's interpreter (python3-numpy, python3-scipy):
    /usr/bin/python3 scripts/reference/make_math_reference.py tests/data/math
Every matrix element is a multiple of 1/8 so that it is exact in single precision; the
tables hold the oracle's double-precision results with 9 significant digits.
"""
import os
import sys

import numpy as np
from scipy.interpolate import CubicSpline

rng = np.random.default_rng(20261219)


def eighths(shape, span=16):
    return rng.integers(-span * 8, span * 8 + 1, size=shape) / 8.0


def fmt(values):
    return " ".join("%.9g" % v for v in np.ravel(values))


def write(path, blocks, header):
    with open(path, "w") as f:
        f.write("# " + header + "\n")
        f.write("# made by scripts/reference/make_math_reference.py with numpy %s\n" % np.__version__)
        for block in blocks:
            for line in block:
                f.write(line + "\n")


def lu_table():
    # Each case: "case n", the n x n matrix row by row, its determinant, its inverse.
    blocks = []
    for n in (1, 2, 3, 3, 4, 5, 6, 8):
        while True:
            a = eighths((n, n))
            if abs(np.linalg.det(a)) > 1.0 and np.linalg.cond(a) < 1.0e3:
                break
        lines = ["case %d" % n]
        lines += [fmt(row) for row in a]
        lines.append(fmt([np.linalg.det(a)]))
        lines += [fmt(row) for row in np.linalg.inv(a)]
        blocks.append(lines)
    return blocks


def symmetric_table():
    # "case n", the symmetric matrix, its eigenvalues in descending order.
    blocks = []
    cases = []
    for n in (1, 2, 3, 4, 5, 6, 8, 10):
        a = eighths((n, n), 4)
        cases.append((a + a.T) / 2.0)
    # A degenerate case: Q diag(3, 3, 1, -2) Q^T with a rational orthogonal Q (Householder
    # reflection by (1, 1, 1, 1)/2, exact in binary).
    q = np.eye(4) - 2.0 * np.outer([0.5] * 4, [0.5] * 4)
    cases.append(q @ np.diag([3.0, 3.0, 1.0, -2.0]) @ q.T)
    for a in cases:
        n = a.shape[0]
        lines = ["case %d" % n] + [fmt(row) for row in a]
        lines.append(fmt(np.sort(np.linalg.eigvalsh(a))[::-1]))
        blocks.append(lines)
    return blocks


def hermitian_table():
    # "case n", n rows of the real part, n rows of the imaginary part, eigenvalues descending.
    blocks = []
    cases = []
    for n in (1, 2, 3, 4, 5, 7):
        re = eighths((n, n), 4)
        im = eighths((n, n), 4)
        h = (re + 1j * im)
        cases.append((h + h.conj().T) / 2.0)
    # Degenerate: U diag(2, 2, 2, -1) U^H with U = (1/2) * Hadamard-like unitary with i's.
    u = 0.5 * np.array([[1, 1, 1, 1], [1, 1j, -1, -1j], [1, -1, 1, -1], [1, -1j, -1, 1j]])
    cases.append(u @ np.diag([2.0, 2.0, 2.0, -1.0]) @ u.conj().T)
    for h in cases:
        n = h.shape[0]
        lines = ["case %d" % n]
        lines += [fmt(row) for row in h.real]
        lines += [fmt(row) for row in h.imag]
        lines.append(fmt(np.sort(np.linalg.eigvalsh(h))[::-1]))
        blocks.append(lines)
    return blocks


def svd_table():
    # "case m n", the m x n matrix, its singular values (n of them, zeros added for m < n)
    # in ascending order; the decomposition's own order is not sorted.
    blocks = []
    shapes = [(1, 1), (2, 2), (3, 3), (4, 3), (3, 4), (6, 2), (2, 6), (5, 5), (8, 6), (7, 7)]
    for m, n in shapes:
        a = eighths((m, n))
        s = np.linalg.svd(a, compute_uv=False)
        s = np.concatenate([s, np.zeros(n - len(s))])
        lines = ["case %d %d" % (m, n)] + [fmt(row) for row in a]
        lines.append(fmt(np.sort(s)))
        blocks.append(lines)
    # Rank-deficient: the third column is the sum of the first two.
    a = eighths((5, 2))
    a = np.column_stack([a, a[:, 0] + a[:, 1]])
    s = np.linalg.svd(a, compute_uv=False)
    blocks.append(["case 5 3"] + [fmt(row) for row in a] + [fmt(np.sort(s))])
    return blocks


def spline_table():
    # "case kind n", abscissae, ordinates, the two end slopes (1e31 = natural end), then
    # "at k" with k evaluation points and the spline's values there.
    blocks = []
    for kind, n in (("clamped", 5), ("natural", 7), ("secant", 6), ("mixed", 9), ("clamped", 2)):
        x = np.cumsum(rng.integers(1, 9, size=n) / 4.0)
        y = eighths(n, 4)
        if kind == "clamped":
            yp1, ypn = rng.integers(-16, 17, size=2) / 8.0
            bc = ((1, yp1), (1, ypn))
        elif kind == "natural":
            yp1 = ypn = 1.0e31
            bc = "natural"
        elif kind == "secant":
            yp1 = (y[1] - y[0]) / (x[1] - x[0])
            ypn = (y[-1] - y[-2]) / (x[-1] - x[-2])
            bc = ((1, yp1), (1, ypn))
        else:  # natural left end, clamped right end
            yp1 = 1.0e31
            ypn = 0.75
            bc = ((2, 0.0), (1, ypn))
        spline = CubicSpline(x, y, bc_type=bc)
        at = np.concatenate([x[0] + (x[-1] - x[0]) * np.linspace(0.0, 1.0, 13), x[1:-1]])
        lines = ["case %s %d" % (kind, n), fmt(x), fmt(y), fmt([yp1, ypn])]
        lines.append("at %d" % len(at))
        lines.append(fmt(at))
        lines.append(fmt(spline(at)))
        lines.append(fmt(spline(x, 1)))
        blocks.append(lines)
    return blocks


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "tests/data/math"
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "lu_reference.txt"), lu_table(),
          "matrices, determinants and inverses (numpy.linalg.det, numpy.linalg.inv)")
    write(os.path.join(out, "symmetric_eigen_reference.txt"), symmetric_table(),
          "real symmetric matrices and eigenvalues, descending (numpy.linalg.eigvalsh)")
    write(os.path.join(out, "hermitian_eigen_reference.txt"), hermitian_table(),
          "Hermitian matrices (real rows, then imaginary rows) and eigenvalues, descending")
    write(os.path.join(out, "svd_reference.txt"), svd_table(),
          "matrices and their singular values, ascending (numpy.linalg.svd)")
    write(os.path.join(out, "spline_reference.txt"), spline_table(),
          "cubic splines: x, y, end slopes, points, values, first derivatives at x "
          "(scipy.interpolate.CubicSpline)")


if __name__ == "__main__":
    main()
