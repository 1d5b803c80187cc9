#!/usr/bin/python3
"""The extrema of Fourier maps, found independently of the suite, for the peak list of `fourier`.

    /usr/bin/python3 scripts/reference/make_fourier_extrema_reference.py

Ten maps of eight lattices, written to tests/data/fourier/extrema/:

- p3121: the Fobs map of a quartz-like P 31 2 1 structure whose maximum of 6.159 a scan once left
  out (p3121.fou as it was found; F000 233.6537);
- pa-3: the Fobs map of a P a -3 structure (Mo data to 0.60 A on a cell of 5.418 A) whose scan on
  the automatic grid of 32, 4 points per period of its largest index, once listed a minimum of the
  spline that the map does not have (pa-3.fou as it was found; F000 234.3576);
- p21: Fobs of a P 21 structure (beta 103 degrees), Fo with 6 % noise, the model's phases, F000 0;
- p212121_diff: the difference map (Fo - Fc) of a P 21 21 21 structure, Fc of the model without
  one of its oxygen atoms and with a shifted iron;
- p43212: Fobs of a P 43 21 2 structure, Fo with 4 % noise, F000 0;
- i-43d: Fobs of an I -4 3 d structure, Fo with 3 % noise, F000 0;
- r-3: Fobs of an R -3 structure (hexagonal axes), Fo with 5 % noise, with its F000;
- p21c_fine: Fobs of a P 21/c structure to d = 0.625 A, largest index 15 (2.1 points per period on a
  grid of 32), Fo with 3 % noise, with its F000;
- p-1_mid: Fobs of a P -1 structure to d = 0.625 A, largest index 11 (2.9 points per period on a
  grid of 32), Fo with 3 % noise, with its F000;
- p1_pair: a P 1 map of four terms on a cell of 5 A (largest index 4 along a, 8 points per period
  on a grid of 32), whose deepest minimum has a second beside it, 0.15 A along a and 6e-5 of its
  depth shallower, with only a low saddle between: a scan once listed the shallower one, which the
  grid's minimum leads to, in place of the deeper (its map is followed on 48 points per period).

The generated structure factors are those of scripts/reference/make_fourier_acentric_reference.py
(gemmi's IT92 coefficients, one reflection of each class of equivalents and Friedel mates), the
noise from a fixed seed; each <map>.fou has the columns h k l Fo Fc Phase. The map is the one the
reflections give,
    rho(x) = (F000 + sum over k of Re[C(k) exp(-2 pi i k.x)]) / V,
every listed coefficient F = Fo exp(i phase) (Fobs) or (Fo - Fc) exp(i phase) (difference) giving
each equivalent h R the term F exp(-2 pi i h.t) and each Friedel mate the conjugate, C(k) the
mean of the terms a place receives.

Its extrema: numpy's FFT gives the map's value, gradient and Hessian on a grid of twelve points
(48 for p1_pair) per period of its highest index along each axis; every stationary point lies
within half a step of a point of that grid, whose quadratic Taylor expansion puts it there unless
the map curves little along one direction, so every point whose Newton step is at most 0.75 steps
along each axis, and every point where the square of the gradient is least among its 26 neighbours (a zero
of the gradient lies beside one however the map curves), is followed by Newton's steps on the
direct sum above, with its analytic gradient and Hessian, to the map's own stationary point. The maxima above 0 and minima below 0 are kept
(Hessian definite of that sign), each once (images under the group's operators
within 0.01 A are one). Then, from the largest |height| down, an extremum within 0.25 A of an
image of one already taken is that one, as the peak list has it, and each is placed on the site
it lies on (the mean of its images within 0.25 A). <map>_ref.txt holds the cell,
the group (the suite's symbol), the kind of map, F000, the largest |height|, and the first 60 of that list, one
"extremum x y z height" a line, ordered by |height|.

Needs Debian's python3-gemmi and python3-numpy.
"""
import importlib.util
import math
import os

import gemmi
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "data", "fourier", "extrema")
DEN = float(gemmi.Op.DEN)
LISTED = 60
MERGE = 0.25  # A: the peak list's merging distance
SAME = 0.01  # A: images of one extremum

_spec = importlib.util.spec_from_file_location("acentric", os.path.join(HERE, "make_fourier_acentric_reference.py"))
acentric = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(acentric)

# name, group, cell, sites (label, element, x, B), smax, noise of Fo, F000 written or None for the
# cell's own, the model of Fc of a difference map (sites) or None.
GENERATED = [
    ("p21", "P 1 21 1", (6.1, 5.3, 7.2, 90, 103.0, 90),
     [("Pb1", "Pb", (0.137, 0.250, 0.211), 0.8), ("S1", "S", (0.380, 0.272, 0.701), 0.6),
      ("O1", "O", (0.216, 0.607, 0.400), 1.0), ("O2", "O", (0.580, 0.100, 0.820), 1.1)], 0.55, 0.06, 0.0, None),
    ("p212121_diff", "P 21 21 21", (7.0, 8.0, 9.0, 90, 90, 90),
     [("Fe1", "Fe", (0.137, 0.310, 0.050), 0.6), ("O1", "O", (0.310, 0.070, 0.190), 0.9),
      ("O2", "O", (0.420, 0.380, 0.330), 1.0)], 0.5, 0.0, 0.0,
     [("Fe1", "Fe", (0.142, 0.305, 0.054), 0.6), ("O1", "O", (0.310, 0.070, 0.190), 0.9)]),
    ("p43212", "P 43 21 2", (5.9, 5.9, 8.3, 90, 90, 90),
     [("Zr1", "Zr", (0.170, 0.170, 0.0), 0.5), ("O1", "O", (0.240, 0.110, 0.280), 0.9),
      ("O2", "O", (0.620, 0.400, 0.130), 1.0)], 0.55, 0.04, 0.0, None),
    ("i-43d", "I -4 3 d", (7.4, 7.4, 7.4, 90, 90, 90),
     [("Bi1", "Bi", (0.085, 0.085, 0.085), 0.6), ("Ge1", "Ge", (0.375, 0.0, 0.25), 0.5),
      ("O1", "O", (0.130, 0.290, 0.210), 1.0)], 0.62, 0.03, 0.0, None),
    ("r-3", "R -3:H", (5.6, 5.6, 7.6, 90, 90, 120),
     [("Fe1", "Fe", (0.0, 0.0, 0.355), 0.5), ("O1", "O", (0.306, 0.02, 0.25), 0.8),
      ("Li1", "Li", (0.0, 0.0, 0.0), 1.2), ("O2", "O", (0.21, 0.47, 0.08), 1.0)], 0.6, 0.05, None, None),
    ("p21c_fine", "P 1 21/c 1", (7.3, 6.1, 9.7, 90, 104, 90),
     [("Cu1", "Cu", (0.212, 0.063, 0.148), 0.5), ("S1", "S", (0.371, 0.718, 0.402), 0.6),
      ("O1", "O", (0.048, 0.357, 0.297), 0.8), ("N1", "N", (0.611, 0.242, 0.081), 0.9)], 0.8, 0.03, None, None),
    ("p-1_mid", "P -1", (6.0, 6.6, 7.1, 95, 101, 88),
     [("Ni1", "Ni", (0.157, 0.291, 0.388), 0.5), ("Cl1", "Cl", (0.402, 0.113, 0.207), 0.7),
      ("O1", "O", (0.311, 0.603, 0.129), 0.9), ("C1", "C", (0.082, 0.447, 0.713), 1.0)], 0.8, 0.03, None, None),
]

# Maps of given terms: name, group, cell, the terms a cos(2 pi h.(x - x0)) + b sin(2 pi h.(x - x0))
# of the map (h, a, b; each written reflection and its Friedel mate give 2 |F| cos(2 pi h.x - phase)
# / V), x0 along a, F000 and the points per period of the fine grid of the search.
DESIGNED = [
    ("p1_pair", "P 1", (5.0, 5.0, 5.0, 90, 90, 90),
     [((1, 0, 0), -1.0, 0.0003), ((4, 0, 0), 0.064, 0.0), ((0, 1, 0), -1.0, 0.0), ((0, 0, 1), -1.0, 0.0)], 0.026, 0.0,
     48),
]

# The suite's symbols of gemmi's groups where they differ (R on hexagonal axes is the default).
SYMBOLS = {"R -3:H": "R -3"}

# The maps found failing: their files as found, the group, cell and F000 of their control files.
FOUND = [("p3121", "P 31 2 1", (4.9130, 4.9130, 5.4050, 90, 90, 120), 233.6537),
         ("pa-3", "P a -3", (5.4180, 5.4180, 5.4180, 90, 90, 90), 234.3576)]


def operations(group):
    return [(np.array(op.rot) / DEN, np.array(op.tran) / DEN) for op in gemmi.SpaceGroup(group).operations()]


def read_fou(path):
    """The reflections of a file of h k l Fo Fc Phase lines, up to 0 0 0."""
    rows = []
    with open(path) as f:
        for line in f:
            words = line.split()
            try:
                values = [float(w) for w in words[:6]]
            except ValueError:
                continue
            if len(values) < 6:
                continue
            hkl = tuple(int(v) for v in values[:3])
            if hkl == (0, 0, 0):
                break
            rows.append((hkl, values[3], values[4], values[5]))
    return rows


def write_generated(name, group, cell, sites, smax, noise, f000, difference):
    listed, cell_f000 = acentric.structure_factors(group, cell, "x", sites, smax, {})
    model = {}
    if difference is not None:
        model = {h: F for h, F, _ in acentric.structure_factors(group, cell, "x", difference, smax, {})[0]}
    rng = np.random.default_rng(174)
    with open(os.path.join(OUT, name + ".fou"), "w") as out:
        out.write("   h   k   l          Fo          Fc       Phase\n")
        for h, F, _ in listed:
            fo = abs(F) * (1.0 + noise * rng.standard_normal())
            Fc = model.get(h, 0j) if difference is not None else F
            phase = math.degrees(math.atan2(Fc.imag, Fc.real)) if abs(Fc) > 0 else 0.0
            out.write("%4d%4d%4d%12.5f%12.5f%12.4f\n" % (h + (abs(fo), abs(Fc), phase)))
    return cell_f000 if f000 is None else f000


def write_designed(name, cell, terms, x0):
    volume = gemmi.UnitCell(*cell).volume
    with open(os.path.join(OUT, name + ".fou"), "w") as out:
        out.write("   h   k   l          Fo          Fc       Phase\n")
        for h, a, b in terms:
            # a cos(t - s) + b sin(t - s) = (a cos s - b sin s) cos t + (a sin s + b cos s) sin t
            s = 2 * math.pi * h[0] * x0
            c, d = a * math.cos(s) - b * math.sin(s), a * math.sin(s) + b * math.cos(s)
            amplitude = math.hypot(c, d) * volume / 2
            out.write("%4d%4d%4d%12.5f%12.5f%12.4f\n" % (h + (amplitude, amplitude, math.degrees(math.atan2(d, c)))))


def coefficients(rows, group, kind):
    """The mean term of every place of the whole sphere."""
    written = []
    for h, fo, fc, phase in rows:
        amplitude = fo - fc if kind == "diff" else fo
        written.append((h, amplitude * np.exp(1j * math.radians(phase))))
    return acentric.symmetric_coefficients(written, operations(group))


class Map:
    def __init__(self, cell, group, f000, terms):
        self.cell = gemmi.UnitCell(*cell)
        self.ops = operations(group)
        self.f000 = f000
        self.k = np.array(list(terms.keys()), dtype=float)
        c = np.array(list(terms.values()))
        self.a, self.b = c.real, c.imag
        self.orth = np.array(self.cell.orthogonalization_matrix.tolist())

    def fine_grids(self, points=12):
        """The map's value, gradient and Hessian (grid steps) on a grid of `points` (twelve) points
        per period of the highest index along each axis, by numpy's FFT of the coefficients times
        the derivatives' factors."""
        n = [points * max(1, int(np.abs(self.k[:, axis]).max())) for axis in range(3)]
        k = self.k.astype(int)
        place = (k[:, 0] % n[0], k[:, 1] % n[1], k[:, 2] % n[2])
        c = (self.a + 1j * self.b) / self.cell.volume
        # d/du along axis a (u in grid steps) multiplies a term exp(-2 pi i k.x) by -2 pi i k_a / n_a.
        factor = [-2j * np.pi * self.k[:, a] / n[a] for a in range(3)]

        def transform(terms):
            full = np.zeros(n, dtype=complex)
            full[place] = terms
            return np.fft.fftn(full).real

        value = transform(c) + self.f000 / self.cell.volume
        gradient = [transform(c * factor[a]) for a in range(3)]
        hessian = [[None] * 3 for _ in range(3)]
        for a in range(3):
            for b in range(a, 3):
                hessian[a][b] = hessian[b][a] = transform(c * factor[a] * factor[b])
        return value, np.stack(gradient, axis=-1), np.stack([np.stack(row, axis=-1) for row in hessian], axis=-2)

    def derivatives(self, x):
        """Value, gradient and Hessian of the direct sum at the points x (m x 3)."""
        if len(x) > 256:
            parts = [self.derivatives(x[i : i + 256]) for i in range(0, len(x), 256)]
            return tuple(np.concatenate([p[j] for p in parts]) for j in range(3))
        theta = 2 * np.pi * x.dot(self.k.T)
        cos, sin = np.cos(theta), np.sin(theta)
        even = cos * self.a + sin * self.b
        odd = cos * self.b - sin * self.a
        v = (even.sum(axis=1) + self.f000) / self.cell.volume
        g = 2 * np.pi * odd.dot(self.k) / self.cell.volume
        h = -4 * np.pi ** 2 * np.einsum("mj,ja,jb->mab", even, self.k, self.k) / self.cell.volume
        return v, g, h

    def distance_to_images(self, x, y):
        """The distance (A) from x to the nearest image of each y (m x 3)."""
        best = np.full(len(y), np.inf)
        for R, t in self.ops:
            d = y.dot(R.T) + t - x
            d -= np.round(d)
            best = np.minimum(best, np.linalg.norm(d.dot(self.orth.T), axis=1))
        return best


def extrema(m, points=12):
    """Every distinct maximum above 0 and minimum below 0 of the map, largest |height| first."""
    value, gradient, hessian = m.fine_grids(points)
    n = np.array(value.shape)
    # A stationary point lies within half a step of a point of the grid, where the map's quadratic
    # Taylor expansion (a part in 10^3 over a twelfth of a period) puts it within that half step,
    # unless the map curves little along one direction there: every point whose Newton step is at
    # most 0.75 steps along each axis is followed, and so is every point where the square of the
    # gradient is least among its 26 neighbours (a zero of the gradient lies beside such a point
    # however the map curves), from the point itself.
    step = np.linalg.solve(hessian.reshape(-1, 3, 3), -gradient.reshape(-1, 3, 1))[:, :, 0]
    near = np.abs(step).max(axis=1) <= 0.75
    square = (gradient ** 2).sum(axis=-1)
    least = np.ones(value.shape, dtype=bool)
    for shift in [(a, b, c) for a in (-1, 0, 1) for b in (-1, 0, 1) for c in (-1, 0, 1) if (a, b, c) != (0, 0, 0)]:
        least &= square <= np.roll(square, shift, axis=(0, 1, 2))
    index = np.argwhere(near.reshape(value.shape))
    flat = np.argwhere(least & ~near.reshape(value.shape))
    x = np.concatenate([(index + step[near]) / n, flat / n])
    for _ in range(30):
        _, g, h = m.derivatives(x)
        d = np.linalg.solve(h, -g[:, :, None])[:, :, 0]
        longest = np.abs(d * n).max(axis=1, keepdims=True)
        x += d * np.minimum(1.0, 0.5 / np.maximum(longest, 1e-300))
    v, g, h = m.derivatives(x)
    eig = np.linalg.eigvalsh(h)
    found = []
    for xi, vi, ei, gi in zip(x % 1.0, v, eig, g):
        if np.abs(gi).max() > 1e-6 * max(1.0, abs(vi)):
            continue
        if (vi > 0 and ei.max() < 0) or (vi < 0 and ei.min() > 0):
            found.append((xi, vi))
    found.sort(key=lambda e: -abs(e[1]))
    distinct = []
    for xi, vi in found:
        if distinct and m.distance_to_images(xi, np.array([d[0] for d in distinct])).min() < SAME:
            continue
        distinct.append((xi, vi))
    return distinct, value.shape


def site(m, x):
    """The point of the site x lies on: the mean of its images within 0.25 A (twice over)."""
    for _ in range(2):
        images = []
        for R, t in m.ops:
            y = R.dot(x) + t
            y -= np.round(y - x)
            if np.linalg.norm(m.orth.dot(y - x)) <= MERGE:
                images.append(y)
        x = np.mean(images, axis=0)
    return x % 1.0


def peak_list(m, distinct):
    """From the largest |height| down, each extremum not within 0.25 A of an image of a taken one,
    at the site it lies on."""
    taken = []
    for xi, vi in distinct:
        if taken and m.distance_to_images(xi, np.array([t[0] for t in taken])).min() <= MERGE:
            continue
        taken.append((xi, vi))
        if len(taken) == LISTED:
            break
    return [(site(m, xi), vi) for xi, vi in taken]


def write_reference(name, group, cell, f000, kind, points=12):
    rows = read_fou(os.path.join(OUT, name + ".fou"))
    m = Map(cell, group, f000, coefficients(rows, group, kind))
    distinct, fine = extrema(m, points)
    taken = peak_list(m, distinct)
    with open(os.path.join(OUT, name + "_ref.txt"), "w") as out:
        out.write("# %s: %d reflections of %s; %d distinct extrema on a %d x %d x %d grid followed to the direct\n"
                  "# sum's own; the peak list of the largest %d, |height| down\n"
                  % (name, len(rows), group, len(distinct), fine[0], fine[1], fine[2], LISTED))
        out.write("cell %.4f %.4f %.4f %.2f %.2f %.2f\n" % cell)
        out.write("group %s\n" % SYMBOLS.get(group, group))
        out.write("four %s\n" % ("diff" if kind == "diff" else "fobs"))
        out.write("f000 %.4f\n" % f000)
        out.write("max %.6f\n" % abs(distinct[0][1]))
        for xi, vi in taken:
            out.write("extremum %.6f %.6f %.6f %.6f\n" % (xi[0], xi[1], xi[2], vi))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, group, cell, f000 in FOUND:
        write_reference(name, group, cell, f000, "fobs")
    for name, group, cell, sites, smax, noise, f000, difference in GENERATED:
        f000 = write_generated(name, group, cell, sites, smax, noise, f000, difference)
        write_reference(name, group, cell, f000, "diff" if difference is not None else "fobs")
    for name, group, cell, terms, x0, f000, points in DESIGNED:
        write_designed(name, cell, terms, x0)
        write_reference(name, group, cell, f000, "fobs", points)


if __name__ == "__main__":
    main()
