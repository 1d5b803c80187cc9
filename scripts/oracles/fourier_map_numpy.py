#!/usr/bin/python3
"""An independent Fourier or Patterson map of a reflection file, and its strongest peaks.

    fourier_map_numpy.py FILE COLUMNS GROUP a b c alpha beta gamma NX NY NZ F000 KIND OUT [--peaks N]

FILE holds one reflection a line; COLUMNS names its numbers in order, as a comma list of h, k, l,
fo, a, b (others ignored), e.g. "h,k,l,a,b,fo". KIND is "fobs" (Fo with the phase of A + iB; in a
centrosymmetric group the centrosymmetric part of that coefficient, exp(2 pi i h.x0) times the real
part of F exp(-2 pi i h.x0), x0 the inversion centre) or "patt" (Fo squared). Every reflection is
spread over its equivalents by gemmi's operators of GROUP, F(hR) = F(h) exp(-2 pi i h.t), and their
Friedel mates, and the map rho(x) = (1/V) (F000 + sum_h F(h) exp(-2 pi i h.x)) is summed by numpy's
FFT on the NX x NY x NZ grid. OUT receives it as little-endian 32-bit reals, x fastest.

With --peaks N the N strongest maxima of the map, each a class under the map's own symmetry (the
group's operators for fobs; for patt the Patterson symmetry: the rotations with the inversion and
the lattice's centring), are printed one a line as "peak x y z height multiplicity": found on the
grid, then moved by scipy to the maximum of the direct sum over the same coefficients, so the
heights are the map's own between grid points; multiplicity counts the site's images in the cell.

Run with Debian's python3 (python3-gemmi, python3-numpy, python3-scipy). Exit status 0, or 2 when a
module is missing (the tests then skip).
"""
import sys

try:
    import gemmi
    import numpy as np
    from scipy.optimize import minimize
except ImportError as missing:
    print("missing module: %s" % missing)
    sys.exit(2)


def read_reflections(path, columns):
    names = columns.split(",")
    rows = []
    with open(path) as f:
        for line in f:
            words = line.split()
            try:
                values = [float(w) for w in words[: len(names)]]
            except ValueError:
                continue
            if len(values) < len(names):
                continue
            row = dict(zip(names, values))
            hkl = (int(round(row["h"])), int(round(row["k"])), int(round(row["l"])))
            if hkl == (0, 0, 0):
                break
            rows.append((hkl, row))
    return rows


def main():
    args = sys.argv[1:]
    peaks = 0
    if "--peaks" in args:
        at = args.index("--peaks")
        peaks = int(args[at + 1])
        del args[at : at + 2]
    path, columns, group = args[0], args[1], args[2]
    cell = gemmi.UnitCell(*[float(v) for v in args[3:9]])
    n = [int(v) for v in args[9:12]]
    f000 = float(args[12])
    kind = args[13]
    out = args[14]
    ops = gemmi.SpaceGroup(group).operations()
    den = float(gemmi.Op.DEN)
    inversion = None
    for op in ops:
        if np.array_equal(np.array(op.rot), -24 * np.eye(3, dtype=int)):
            inversion = np.array(op.tran) / den / 2.0
            break

    coefficients = {}
    for hkl, row in read_reflections(path, columns):
        h = np.array(hkl, dtype=float)
        if kind == "patt":
            F = complex(row["fo"] ** 2, 0.0)
        else:
            phase = np.arctan2(row.get("b", 0.0), row.get("a", 0.0))
            F = row["fo"] * np.exp(1j * phase)
            if inversion is not None:
                turn = np.exp(2j * np.pi * h.dot(inversion))
                F = turn * (F / turn).real
        for op in ops:
            R = np.array(op.rot) / den
            t = np.array(op.tran) / den
            e = tuple(int(round(v)) for v in h.dot(R))
            term = F if kind == "patt" else F * np.exp(-2j * np.pi * h.dot(t))
            coefficients[e] = term
            coefficients[(-e[0], -e[1], -e[2])] = np.conj(term)

    grid = np.zeros(n, dtype=complex)
    for e, term in coefficients.items():
        grid[e[0] % n[0], e[1] % n[1], e[2] % n[2]] = term
    rho = (np.fft.fftn(grid).real + f000) / cell.volume
    with open(out, "wb") as f:
        f.write(rho.astype("<f4").tobytes(order="F"))
    print("max %.6f" % rho.max())
    print("min %.6f" % rho.min())
    if peaks == 0:
        return 0

    indices = np.array(list(coefficients.keys()), dtype=float)
    terms = np.array(list(coefficients.values()))

    def density(x):
        return ((terms * np.exp(-2j * np.pi * indices.dot(x))).real.sum() + f000) / cell.volume

    if kind == "patt":
        symmetry = ops.derive_symmorphic()
        symmetry.add_inversion()
    else:
        symmetry = ops
    images = [(np.array(op.rot) / den, np.array(op.tran) / den) for op in symmetry]
    orth = np.array(cell.orthogonalization_matrix.tolist())

    def distance(x, y):
        d = (x - y) - np.round(x - y)
        return np.linalg.norm(orth.dot(d))

    def orbit(x):
        points = []
        for R, t in images:
            y = (R.dot(x) + t) % 1.0
            if all(distance(y, p) > 0.01 for p in points):
                points.append(y)
        return points

    # Local maxima of the grid over its 26 neighbours, highest first.
    higher = np.ones(rho.shape, dtype=bool)
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            for dz in (-1, 0, 1):
                if (dx, dy, dz) != (0, 0, 0):
                    higher &= rho >= np.roll(rho, (dx, dy, dz), axis=(0, 1, 2))
    found = []
    for p in sorted(np.argwhere(higher), key=lambda p: -rho[tuple(p)]):
        if len(found) >= 2 * peaks:
            break
        start = np.array(p, dtype=float) / np.array(n)
        best = minimize(lambda x: -density(x), start, method="Nelder-Mead",
                        options={"xatol": 1e-6, "fatol": 1e-9, "maxiter": 4000})
        x = best.x % 1.0
        x[x > 1.0 - 1e-6] = 0.0
        if any(distance(y, q[0]) < 0.25 for q in found for y in orbit(x)):
            continue
        found.append((x, -best.fun, len(orbit(x))))
    # Ordered by their heights between the grid points.
    found.sort(key=lambda q: -q[1])
    for x, height, multiplicity in found[:peaks]:
        print("peak %.6f %.6f %.6f %.6f %d" % (x[0], x[1], x[2], height, multiplicity))
    print("general %d" % len(images))
    return 0


if __name__ == "__main__":
    sys.exit(main())
