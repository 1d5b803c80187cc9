#!/usr/bin/python3
"""The spin density of magnetic atoms with the multipole form factor c0 <j0> + c2 <j2>, summed
independently of the suite.

    spin_density_numpy.py ION CHARGE GROUP a b c alpha beta gamma x y z BISO C0 C2 SMAX NX NY NZ OUT

One atom of the ion (its <j0> and <j2> the published Gaussian expansions of
scripts/generate/tables/magnetic_form_factors.tsv) on the site x y z of GROUP and its images (gemmi's
operators), each with the moment 1 (Bohr magnetons) and the Debye-Waller factor exp(-BISO s^2):
    F(h) = (C0 <j0>(s) + C2 <j2>(s)) exp(-BISO s^2) sum over the images y of exp(2 pi i h.y)
for every h with s = sin(theta)/lambda at most SMAX (h = 0 included), and the density
    rho(x) = (1/V) sum_h F(h) exp(-2 pi i h.x)
on the NX x NY x NZ grid by numpy's FFT, in Bohr magnetons per cubic angstrom. OUT receives it as
little-endian 32-bit reals, x fastest.

Run with Debian's python3 (python3-gemmi, python3-numpy).
"""
import csv
import math
import os
import sys

import gemmi
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "generate", "tables", "magnetic_form_factors.tsv")


def radial(ion, charge):
    """The coefficients A a B b C c D of <j0> and <j2> of the ion."""
    orders = {}
    with open(TABLE) as f:
        for row in csv.DictReader((line for line in f if not line.startswith("#")), delimiter="\t"):
            if row["ion"] == ion and row["charge"] == charge and int(row["order"]) in (0, 2):
                orders[int(row["order"])] = [float(row[c]) for c in ("A", "a", "B", "b", "C", "c", "D")]
    return orders


def expansion(c, s2):
    return c[0] * np.exp(-c[1] * s2) + c[2] * np.exp(-c[3] * s2) + c[4] * np.exp(-c[5] * s2) + c[6]


def main():
    a = sys.argv[1:]
    ion, charge, group = a[0], a[1], a[2]
    cell = gemmi.UnitCell(*[float(v) for v in a[3:9]])
    site = np.array([float(v) for v in a[9:12]])
    biso, c0, c2, smax = (float(v) for v in a[12:16])
    n = [int(v) for v in a[16:19]]
    out = a[19]
    j = radial(ion, charge)
    den = float(gemmi.Op.DEN)
    images = []
    for op in gemmi.SpaceGroup(group).operations():
        y = (np.array(op.rot).dot(site) / den + np.array(op.tran) / den) % 1.0
        if all(np.linalg.norm(((y - z) - np.round(y - z))) > 1e-6 for z in images):
            images.append(y)
    hmax = [int(2 * smax * cell.parameters[i]) + 2 for i in range(3)]
    grid = np.zeros(n, dtype=complex)
    for h in range(-hmax[0], hmax[0] + 1):
        for k in range(-hmax[1], hmax[1] + 1):
            for l in range(-hmax[2], hmax[2] + 1):
                s = 0.0 if (h, k, l) == (0, 0, 0) else 0.5 / cell.calculate_d([h, k, l])
                if s > smax + 1e-9:
                    continue
                s2 = s * s
                f = (c0 * expansion(j[0], s2) + c2 * s2 * expansion(j[2], s2)) * math.exp(-biso * s2)
                F = f * sum(np.exp(2j * np.pi * np.dot((h, k, l), y)) for y in images)
                grid[h % n[0], k % n[1], l % n[2]] += F
    rho = np.fft.fftn(grid).real / cell.volume
    with open(out, "wb") as f:
        f.write(rho.astype("<f4").tobytes(order="F"))
    print("max %.6f" % rho.max())
    print("sum %.6f" % (rho.sum() * cell.volume / rho.size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
