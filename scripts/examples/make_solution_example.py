#!/usr/bin/python3
"""Makes the pattern of the structure-solution example, docs/examples/sol_x.dat: an nine-atom
planar molecule (a chloro-aminophenol without its hydrogens) in P 21 21 21, measured with Cu K-alpha1
X-rays, from which sol_x_le.pcr extracts the clusters of overlapped reflections, sol_x_sa.pcr
finds the molecule as one rigid group by simulated annealing, and sol_x_rb.pcr refines the
group found against the pattern.

The pattern is calculated here, independently of the suite. The molecule's atoms are given by
Cartesian coordinates (angstrom) about the group origin, the centre of the ring; they are
turned by Rz(PHI) Ry(THETA) Rz(CHI) in the Cartesian frame of the cell (x along a, y along b)
and moved to the group origin. Structure factors come from gemmi's symmetry operators and IT92
form factors, every reflection of the full sphere (which gives the multiplicities), the
Lorentz-polarisation factor (1 + Cthm cos^2 2theta) / (2 sin^2 theta cos theta) of the
control file's Cthm, pseudo-Voigt peaks of the control file's U, V, W and mixing parameter
over the control file's peak range (Wdt = 8 widths either side), the control file's background
polynomial in 2theta/Bkpos - 1 and Poisson noise of a fixed seed.

The true atoms are printed (label, fractional x y z), for the comparison with what the search
finds.

Usage: /usr/bin/python3 scripts/examples/make_solution_example.py docs/examples
"""
import math
import os
import sys

import gemmi
import numpy as np

CELL = (5.62, 7.95, 12.87)  # orthorhombic a, b, c
GROUP = "P 21 21 21"
ORIGIN = (0.21, 0.37, 0.13)
THETA, PHI, CHI = 62.0, 35.0, 118.0
RING = 1.39


def molecule():
    """(label, element, Cartesian offset from the ring centre) of the nine atoms."""
    out = []
    for i in range(6):
        t = math.radians(60.0 * i)
        out.append(("Q%d" % (i + 1), "C", (RING * math.cos(t), RING * math.sin(t), 0.0)))
    for label, element, on, bond in (("Q7", "CL", 0, 1.74), ("Q8", "N", 1, 1.40), ("Q9", "O", 3, 1.36)):
        t = math.radians(60.0 * on)
        out.append((label, element, ((RING + bond) * math.cos(t), (RING + bond) * math.sin(t), 0.0)))
    return out


BISO = 3.0
SCALE = 0.0009
LAMBDA = 1.540560
U, V, W, ETA = 0.0200, -0.0100, 0.0120, 0.30
CTHM, BKPOS, WDT = 0.80, 40.0, 8.0
BACKGROUND = (220.0, -20.0)
THMIN, STEP, THMAX = 5.0, 0.02, 60.0


def rz(t):
    c, s = math.cos(math.radians(t)), math.sin(math.radians(t))
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def ry(t):
    c, s = math.cos(math.radians(t)), math.sin(math.radians(t))
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def atoms():
    """(label, element, fractional position) of the molecule's atoms."""
    turn = rz(PHI) @ ry(THETA) @ rz(CHI)
    return [(label, el, np.array(ORIGIN) + (turn @ np.array(u)) / np.array(CELL)) for label, el, u in molecule()]


def reflections(s_max):
    """h, k, l of the full sphere up to sin(theta)/lambda = s_max and their 1/d^2."""
    m = [int(2 * s_max * v) + 2 for v in CELL]
    h, k, l = np.meshgrid(*(np.arange(-n, n + 1) for n in m), indexing="ij")
    h, k, l = h.ravel(), k.ravel(), l.ravel()
    q2 = (h / CELL[0]) ** 2 + (k / CELL[1]) ** 2 + (l / CELL[2]) ** 2
    keep = (q2 > 0) & (q2 <= (2 * s_max) ** 2)
    return h[keep], k[keep], l[keep], q2[keep]


def pattern():
    ops = list(gemmi.SpaceGroup(GROUP).operations())
    s_max = math.sin(math.radians(min(THMAX + 5, 179) / 2)) / LAMBDA
    h, k, l, q2 = reflections(s_max)
    f = np.zeros(h.shape, complex)
    for _, el, xyz in atoms():
        form = np.array([gemmi.Element(el).it92.calculate_sf(s) for s in q2 / 4])
        for op in ops:  # occupancy 1 of a general position: every operator once
            p = np.array(op.apply_to_xyz(list(xyz)))
            f += form * np.exp(2j * np.pi * (h * p[0] + k * p[1] + l * p[2]))
    f2 = np.abs(f) ** 2 * np.exp(-BISO * q2 / 2)
    sin_t = LAMBDA * np.sqrt(q2) / 2
    theta = np.arcsin(sin_t)
    tt = np.degrees(2 * theta)
    area = SCALE * f2 * (1 + CTHM * np.cos(2 * theta) ** 2) / (2 * sin_t ** 2 * np.cos(theta))
    hw = np.sqrt(U * np.tan(theta) ** 2 + V * np.tan(theta) + W)
    x = THMIN + STEP * np.arange(int(round((THMAX - THMIN) / STEP)) + 1)
    y = BACKGROUND[0] + BACKGROUND[1] * (x / BKPOS - 1.0)
    for t0, a0, h0 in zip(tt, area, hw):
        if a0 < 1e-9:
            continue
        near = np.abs(x - t0) <= WDT * h0
        d = x[near] - t0
        lor = (2 / (np.pi * h0)) / (1 + 4 * d * d / (h0 * h0))
        gau = (2 * math.sqrt(math.log(2) / math.pi) / h0) * np.exp(-4 * math.log(2) * d * d / (h0 * h0))
        y[near] += a0 * (ETA * lor + (1 - ETA) * gau)
    return x, np.random.default_rng(41).poisson(y)


def main():
    folder = sys.argv[1]
    x, counts = pattern()
    out = ["%.2f %.2f %.2f" % (THMIN, STEP, THMAX)]
    for i in range(0, len(counts), 10):
        out.append(" ".join("%d" % c for c in counts[i:i + 10]))
    open(os.path.join(folder, "sol_x.dat"), "w").write("\n".join(out) + "\n")
    for label, el, xyz in atoms():
        print("%-4s %-2s %9.5f %9.5f %9.5f" % (label, el, *xyz))
    print("largest count", counts.max())


if __name__ == "__main__":
    main()
