#!/usr/bin/python3
"""Makes the shipped example of the Fourier-map program and its reference map.

A small P212121 structure: gemmi computes the structure factors of the unique reflections
(h, k, l >= 0, sin(theta)/lambda <= 0.5), written as docs/examples/fourier/p212121.fou with the
control file p212121.inp. The reference map is an independent synthesis: gemmi's structure
factor of every reflection of the whole sphere, summed by numpy's FFT on the 64^3 grid,
rho = (1/V) (F000 + sum_h F(h) exp(-2 pi i h.x)); a sample of its points goes to
tests/data/fourier/p212121_map.txt.

Run with Debian's python3 (python3-gemmi, python3-numpy) from the top of the repository.
"""
import math

import gemmi
import numpy as np

CELL = (5.1, 6.3, 7.2, 90, 90, 90)
SITES = [("Fe1", "Fe", (0.11, 0.23, 0.37)), ("O1", "O", (0.31, 0.07, 0.19))]
SMAX = 0.5
N = 64

s = gemmi.SmallStructure()
s.cell = gemmi.UnitCell(*CELL)
s.spacegroup_hm = "P 21 21 21"
for label, element, x in SITES:
    site = gemmi.SmallStructure.Site()
    site.label = label
    site.type_symbol = element
    site.element = gemmi.Element(element)
    site.fract = gemmi.Fractional(*x)
    site.occ = 1.0
    site.u_iso = 0.01
    s.add_site(site)
s.setup_cell_images()
calc = gemmi.StructureFactorCalculatorX(s.cell)


def stol(h, k, l):
    return 0.5 / s.cell.calculate_d([h, k, l])


hmax = [int(2 * SMAX * a) + 1 for a in CELL[:3]]
f000 = calc.calculate_sf_from_small_structure(s, [0, 0, 0]).real

lines = ["   h   k   l          Fo          Fc       Phase"]
grid = np.zeros((N, N, N), dtype=complex)
for h in range(-hmax[0], hmax[0] + 1):
    for k in range(-hmax[1], hmax[1] + 1):
        for l in range(-hmax[2], hmax[2] + 1):
            if (h, k, l) == (0, 0, 0) or stol(h, k, l) > SMAX:
                continue
            F = calc.calculate_sf_from_small_structure(s, [h, k, l])
            grid[h % N, k % N, l % N] = F
            if h >= 0 and k >= 0 and l >= 0 and abs(F) > 1e-4:
                phase = math.degrees(math.atan2(F.imag, F.real))
                lines.append("%4d%4d%4d%12.5f%12.5f%12.4f" % (h, k, l, abs(F), abs(F), phase))
lines.append("   0   0   0     0.00000     0.00000      0.0000")

with open("docs/examples/fourier/p212121.fou", "w") as out:
    out.write("\n".join(lines) + "\n")
with open("docs/examples/fourier/p212121.inp", "w") as out:
    out.write("! Fobs map of a small P212121 structure (structure factors of Fe and O at u_iso 0.01)\n")
    out.write("titl Fe-O test structure in P 21 21 21\n")
    out.write("cell %.4f %.4f %.4f %.2f %.2f %.2f\n" % CELL)
    out.write("spgr P 21 21 21\n")
    for label, _, x in SITES:
        out.write("atom %s %.5f %.5f %.5f\n" % ((label,) + x))
    out.write("four fobs\n")
    out.write("f000 %.4f\n" % f000)
    out.write("grid %d %d %d\n" % (N, N, N))
    out.write("file fou\n")
    out.write("file bin\n")
    out.write("scan 4\n")
    out.write("end\n")

volume = s.cell.volume
rho = (np.fft.fftn(grid).real + f000) / volume
rng = np.random.default_rng(7)
with open("tests/data/fourier/p212121_map.txt", "w") as out:
    out.write("# i j k rho: points of the Fobs map of docs/examples/fourier/p212121 (made by\n")
    out.write("# tools/make_fourier_example.py); then the largest value and the mean\n")
    for _ in range(400):
        i, j, k = (int(v) for v in rng.integers(0, N, 3))
        out.write("%d %d %d %.6f\n" % (i, j, k, rho[i, j, k]))
    out.write("max %.6f\n" % rho.max())
    out.write("mean %.6f\n" % rho.mean())
