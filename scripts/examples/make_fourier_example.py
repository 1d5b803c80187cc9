#!/usr/bin/python3
"""Makes the shipped example of the Fourier-map program and its reference maps.

Small structures in P212121 (the shipped example), C2/c and Fm-3m: gemmi computes the structure
factors of one reflection of each class of equivalents (its reciprocal asymmetric unit,
sin(theta)/lambda <= SMAX), written as a reflection file with its control file. The reference map
is an independent synthesis: gemmi's structure factor of every reflection of the whole sphere,
summed by numpy's FFT on the grid, rho = (1/V) (F000 + sum_h F(h) exp(-2 pi i h.x)); a sample of
its points goes to tests/data/fourier/<name>_map.txt, with every image of the atoms.

Run with Debian's python3 (python3-gemmi, python3-numpy) from the top of the repository.
"""
import math

import gemmi
import numpy as np

CASES = [
    # name, folder of the inputs, title, cell, group, sites (label, element, x), sin(theta)/lambda limit, grid
    ("p212121", "docs/examples/fourier", "Fe-O test structure in P 21 21 21", (5.1, 6.3, 7.2, 90, 90, 90),
     "P 21 21 21", [("Fe1", "Fe", (0.11, 0.23, 0.37)), ("O1", "O", (0.31, 0.07, 0.19))], 0.5, 64),
    ("c2c", "tests/data/fourier", "Fe-O test structure in C 2/c", (9.2, 5.4, 6.6, 90, 104.5, 90),
     "C 1 2/c 1", [("Fe1", "Fe", (0.0, 0.17, 0.25)), ("O1", "O", (0.13, 0.41, 0.09))], 0.6, 64),
    ("fm3m", "tests/data/fourier", "Na-Cl test structure in F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90),
     "F m -3 m", [("Na1", "Na", (0.0, 0.0, 0.0)), ("Cl1", "Cl", (0.5, 0.5, 0.5))], 0.5, 32),
]


def make(name, folder, title, cell, group, sites, smax, n):
    s = gemmi.SmallStructure()
    s.cell = gemmi.UnitCell(*cell)
    s.spacegroup_hm = group
    for label, element, x in sites:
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
    sg = gemmi.SpaceGroup(group)
    asu = gemmi.ReciprocalAsu(sg)
    ops = sg.operations()

    def stol(h, k, l):
        return 0.5 / s.cell.calculate_d([h, k, l])

    # The program takes one reflection of each class; for the groups of the table the positive
    # octant is that asymmetric unit only for P212121, which keeps its file as it was.
    def listed(h, k, l):
        if name == "p212121":
            return h >= 0 and k >= 0 and l >= 0
        return asu.is_in([h, k, l]) and not ops.is_systematically_absent([h, k, l])

    hmax = [int(2 * smax * a) + 1 for a in cell[:3]]
    f000 = calc.calculate_sf_from_small_structure(s, [0, 0, 0]).real
    lines = ["   h   k   l          Fo          Fc       Phase"]
    grid = np.zeros((n, n, n), dtype=complex)
    for h in range(-hmax[0], hmax[0] + 1):
        for k in range(-hmax[1], hmax[1] + 1):
            for l in range(-hmax[2], hmax[2] + 1):
                if (h, k, l) == (0, 0, 0) or stol(h, k, l) > smax:
                    continue
                F = calc.calculate_sf_from_small_structure(s, [h, k, l])
                grid[h % n, k % n, l % n] = F
                if listed(h, k, l) and abs(F) > 1e-4:
                    phase = math.degrees(math.atan2(F.imag, F.real))
                    lines.append("%4d%4d%4d%12.5f%12.5f%12.4f" % (h, k, l, abs(F), abs(F), phase))
    lines.append("   0   0   0     0.00000     0.00000      0.0000")

    with open("%s/%s.fou" % (folder, name), "w") as out:
        out.write("\n".join(lines) + "\n")
    with open("%s/%s.inp" % (folder, name), "w") as out:
        elements = " and ".join(e for _, e, _ in sites)
        out.write("! Fobs map of a small %s structure (structure factors of %s at u_iso 0.01)\n"
                  % (group.replace(" ", ""), elements))
        out.write("titl %s\n" % title)
        out.write("cell %.4f %.4f %.4f %.2f %.2f %.2f\n" % cell)
        out.write("spgr %s\n" % group)
        for label, _, x in sites:
            out.write("atom %s %.5f %.5f %.5f\n" % ((label,) + x))
        out.write("four fobs\n")
        out.write("f000 %.4f\n" % f000)
        out.write("grid %d %d %d\n" % (n, n, n))
        out.write("file fou\n")
        out.write("file bin\n")
        out.write("scan 4\n")
        out.write("end\n")

    volume = s.cell.volume
    rho = (np.fft.fftn(grid).real + f000) / volume
    rng = np.random.default_rng(7)
    with open("tests/data/fourier/%s_map.txt" % name, "w") as out:
        out.write("# i j k rho: points of the Fobs map of %s/%s (made by\n" % (folder, name))
        out.write("# scripts/examples/make_fourier_example.py); then the largest value and the mean\n")
        for _ in range(400):
            i, j, k = (int(v) for v in rng.integers(0, n, 3))
            out.write("%d %d %d %.6f\n" % (i, j, k, rho[i, j, k]))
        out.write("max %.6f\n" % rho.max())
        out.write("mean %.6f\n" % rho.mean())
        # Every image of every atom in the cell (gemmi's operators, centring included).
        for number, (_, _, x) in enumerate(sites):
            for op in ops:
                y = op.apply_to_xyz(list(x))
                out.write("image %d %.6f %.6f %.6f\n" % (number + 1, y[0] % 1, y[1] % 1, y[2] % 1))


for case in CASES:
    make(*case)
