#!/usr/bin/python3
"""Makes the pattern of the rigid-body example, docs/examples/rigid_n.dat: a five-atom molecule
in P 1 21/c 1 measured with 1.594 A neutrons, refined by rigid_n.pcr as one rigid group from a
perturbed start.

The pattern is calculated here, independently of the suite. The molecule's atoms are placed from
the group's true values: each atom's spherical coordinates (r, theta, phi) about the group origin,
turned by Rz(PHI) Ry(THETA) Rz(CHI) in the Cartesian frame with x along a and y along b, and
converted to fractions of the monoclinic cell; the script checks that they are the atoms of the
free-atom control file rigid_n_calc.pcr. Structure factors come from gemmi's symmetry operators and
the Neutron92 scattering lengths (in 1E-12 cm, the unit of the control file's scale), every
reflection of the full sphere (which gives the multiplicities), the Lorentz factor
1/(2 sin^2 theta cos theta) of a neutron diffractometer, pseudo-Voigt peaks of the control file's
own U, V, W and mixing parameter (with their whole Lorentzian tails), the flat background of the control file and Poisson noise of a
fixed seed.

Usage: /usr/bin/python3 scripts/examples/make_rigid_example.py docs/examples
"""
import math
import os
import sys

import gemmi
import numpy as np

CELL = (8.2, 6.9, 10.4, 98.0)  # a, b, c, beta (b unique)
ORIGIN = (0.23, 0.31, 0.18)
THETA, PHI, CHI = 40.0, 25.0, 70.0
# label, element, r (A), theta, phi (degrees) about the group origin
MOLECULE = [
    ("M1", "C", 0.00, 0.0, 0.0),
    ("M2", "O", 1.43, 90.0, 0.0),
    ("M3", "N", 1.47, 90.0, 120.0),
    ("M4", "C", 1.54, 35.0, 240.0),
    ("M5", "C", 1.52, 150.0, 200.0),
]
BISO = 1.0
SCALE = 0.2
LAMBDA = 1.594
U, V, W, ETA = 0.15, -0.30, 0.25, 0.50
BACKGROUND = 150.0
THMIN, STEP, THMAX = 10.0, 0.05, 120.0


def rz(t):
    c, s = math.cos(math.radians(t)), math.sin(math.radians(t))
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def ry(t):
    c, s = math.cos(math.radians(t)), math.sin(math.radians(t))
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def atoms():
    """(label, element, fractional position) of the molecule's atoms."""
    a, b, c, beta = CELL
    cell = np.array([[a, 0, c * math.cos(math.radians(beta))], [0, b, 0], [0, 0, c * math.sin(math.radians(beta))]])
    turn = rz(PHI) @ ry(THETA) @ rz(CHI)
    out = []
    for label, el, r, t, p in MOLECULE:
        t, p = math.radians(t), math.radians(p)
        u = r * np.array([math.sin(t) * math.cos(p), math.sin(t) * math.sin(p), math.cos(t)])
        out.append((label, el, np.array(ORIGIN) + np.linalg.solve(cell, turn @ u)))
    return out


def check_free_atom_file(folder, placed):
    """The free-atom control file holds the same positions (to its five decimals)."""
    lines = open(os.path.join(folder, "rigid_n_calc.pcr")).read().split("\n")
    for label, _, xyz in placed:
        row = next(l for l in lines if l.startswith(label + " "))
        given = np.array([float(v) for v in row.split()[2:5]])
        assert np.allclose(given, xyz, atol=1e-5), (label, given, xyz)


def reflections(s_max):
    """h, k, l of the full sphere up to sin(theta)/lambda = s_max and their 1/d^2."""
    a, b, c, beta = CELL
    g = gemmi.UnitCell(a, b, c, 90.0, beta, 90.0)
    m = [int(2 * s_max * v) + 2 for v in (a, b, c)]
    h, k, l = np.meshgrid(*(np.arange(-n, n + 1) for n in m), indexing="ij")
    h, k, l = h.ravel(), k.ravel(), l.ravel()
    q2 = np.array([g.calculate_1_d2([int(x), int(y), int(z)]) for x, y, z in zip(h, k, l)])
    keep = (q2 > 0) & (q2 <= (2 * s_max) ** 2)
    return h[keep], k[keep], l[keep], q2[keep]


def pattern():
    sg = gemmi.SpaceGroup("P 1 21/c 1")
    ops = list(sg.operations())
    s_max = math.sin(math.radians(min(THMAX + 5, 179) / 2)) / LAMBDA
    h, k, l, q2 = reflections(s_max)
    f = np.zeros(h.shape, complex)
    for _, el, xyz in atoms():
        b = gemmi.Element(el).neutron92.get_coefs()[0] / 10.0  # fm -> 1E-12 cm
        for op in ops:  # occupancy 1 of a general position: every operator once
            p = np.array(op.apply_to_xyz(list(xyz)))
            f += b * np.exp(2j * np.pi * (h * p[0] + k * p[1] + l * p[2]))
    f2 = np.abs(f) ** 2 * np.exp(-BISO * q2 / 2)
    sin_t = LAMBDA * np.sqrt(q2) / 2
    theta = np.arcsin(sin_t)
    tt = np.degrees(2 * theta)
    area = SCALE * f2 / (2 * sin_t ** 2 * np.cos(theta))
    hw = np.sqrt(U * np.tan(theta) ** 2 + V * np.tan(theta) + W)
    x = THMIN + STEP * np.arange(int(round((THMAX - THMIN) / STEP)) + 1)
    y = np.full(x.shape, BACKGROUND)
    for t0, a0, h0 in zip(tt, area, hw):
        if a0 < 1e-9:
            continue
        d = x - t0
        lor = (2 / (np.pi * h0)) / (1 + 4 * d * d / (h0 * h0))
        gau = (2 * math.sqrt(math.log(2) / math.pi) / h0) * np.exp(-4 * math.log(2) * d * d / (h0 * h0))
        y += a0 * (ETA * lor + (1 - ETA) * gau)
    return x, np.random.default_rng(23).poisson(y)


def main():
    folder = sys.argv[1]
    check_free_atom_file(folder, atoms())
    x, counts = pattern()
    out = ["%10.4f %10.4f %10.4f  five-atom molecule in P 21/c, 1.594 A neutrons" % (THMIN, STEP, THMAX)]
    for i in range(0, len(counts), 10):
        out.append(" ".join("%d" % c for c in counts[i:i + 10]))
    open(os.path.join(folder, "rigid_n.dat"), "w").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
