#!/usr/bin/python3
"""Neutron integrated intensities of a small P 1 21/m 1 structure, for the annealing example.

Run: /usr/bin/python3 scripts/examples/make_annealing_example.py docs/examples

Structure factors come from gemmi (neutron scattering lengths of Sears, in fm; the suite holds
them in 1e-12 cm, so its |F|^2 is gemmi's divided by 100). Two atoms on the mirror plane
(x, 1/4, z), four free coordinates: Pb at (0.1812, 1/4, 0.3127) and O at (0.6234, 1/4, 0.8471),
B 0.8 and 1.1. The observed intensities are I = S |F|^2 with S = 1.5 (no extinction), plus
Gaussian noise of sigma = 0.003 I + 0.01 (fixed seed). Writes sa_pbo.int: the unique
reflections of 2/m with sin(theta)/lambda up to 0.5.

The acentric case, sa_p21.int: the same cell in P 1 21 1 with Pb at (0.1812, 0.25, 0.3127) and
O at (0.6234, 0.4100, 0.8471) (five free coordinates once the polar axis is fixed by Pb's y),
S = 1.5, the same noise, reflections of 2/m (Friedel pairs equal without anomalous scattering).
"""
import math
import sys

import gemmi
import numpy as np

CELL = (5.2, 4.1, 6.3, 90.0, 98.0, 90.0)
LAMBDA = 1.2
SCALE = 1.5
ATOMS = (("Pb", (0.1812, 0.25, 0.3127), 0.8), ("O", (0.6234, 0.25, 0.8471), 1.1))
ACENTRIC = (("Pb", (0.1812, 0.25, 0.3127), 0.8), ("O", (0.6234, 0.41, 0.8471), 1.1))


def main(folder):
    write(folder, "sa_pbo.int", "P 1 21/m 1", ATOMS, 0.5,
          "PbO model, P 1 21/m 1, neutron integrated intensities simulated with gemmi (S = 1.5)")
    write(folder, "sa_p21.int", "P 1 21 1", ACENTRIC, 1.0,
          "PbO model, P 1 21 1, neutron integrated intensities simulated with gemmi (S = 1.5)")


def write(folder, name_of_file, group, atoms, occ, title):
    small = gemmi.SmallStructure()
    small.cell = gemmi.UnitCell(*CELL)
    small.spacegroup_hm = group
    for name, pos, b in atoms:
        site = gemmi.SmallStructure.Site()
        site.label = name
        site.type_symbol = name
        site.element = gemmi.Element(name)
        site.fract = gemmi.Fractional(*pos)
        site.occ = occ  # site multiplicity over the order of the group, as gemmi sums every operator
        site.u_iso = b / (8 * math.pi ** 2)
        small.add_site(site)
    small.setup_cell_images()
    calc = gemmi.StructureFactorCalculatorN(small.cell)
    rng = np.random.default_rng(36)
    rows = []
    for h in range(-6, 7):
        for k in range(0, 5):
            for l in range(-7, 8):
                if (h, k, l) == (0, 0, 0):
                    continue
                # One of each pair (h k l), (-h k -l) of the Laue class 2/m.
                if l < 0 or (l == 0 and h < 0):
                    continue
                if h == 0 and l == 0 and k % 2 == 1:
                    continue
                s = 0.5 / small.cell.calculate_d((h, k, l))
                if s > 0.5:
                    continue
                f2 = abs(calc.calculate_sf_from_small_structure(small, (h, k, l))) ** 2 / 100.0
                i_true = SCALE * f2
                sig = 0.003 * i_true + 0.01
                rows.append(((h, k, l), i_true + rng.normal(0, sig), sig))
    with open(f"{folder}/{name_of_file}", "w") as out:
        out.write(title + "\n")
        out.write("(3i4,2f13.4,i3,4f8.4)\n")
        out.write("!  Lambda  Itypdata  iPow\n")
        out.write(f"{LAMBDA:8.4f}{0:8d}{0:8d}\n")
        for (h, k, l), i, sg in rows:
            out.write(f"{h:4d}{k:4d}{l:4d}{i:13.4f}{sg:13.4f}{1:3d}\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "docs/examples")
