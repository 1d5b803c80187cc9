#!/usr/bin/python3
"""Single-crystal neutron data of NaCl simulated independently of the suite.

Run: /usr/bin/python3 tools/make_sx_example.py docs/examples

Structure factors come from gemmi (neutron scattering lengths of Sears, in fm; the suite holds
them in 1e-12 cm, so its |F|^2 is gemmi's divided by 100). The observed intensities are
    I = S * y * |F|^2,   y = (1 + 0.001 Ext1 lambda^3 |F|^2 / sin 2theta)^(-1/2)
(isotropic Shelx-like extinction) with S = 2.5 and Ext1 = 8.0 at lambda = 1.2 A, plus Gaussian
noise of sigma = 0.01 I + 0.02 (fixed seed). Writes nacl_sx.int: every unique reflection of
Fm-3m with sin(theta)/lambda up to 0.75, and for a few of them a second, equivalent
observation.
"""
import math
import sys

import gemmi
import numpy as np

A = 5.6402
LAMBDA = 1.2
SCALE = 2.5
EXT1 = 8.0
B = {"Na": 0.6, "Cl": 0.5}


def main(folder):
    small = gemmi.SmallStructure()
    small.cell = gemmi.UnitCell(A, A, A, 90, 90, 90)
    small.spacegroup_hm = "F m -3 m"
    for name, pos in (("Na", (0.0, 0.0, 0.0)), ("Cl", (0.5, 0.5, 0.5))):
        site = gemmi.SmallStructure.Site()
        site.label = name
        site.type_symbol = name
        site.element = gemmi.Element(name)
        site.fract = gemmi.Fractional(*pos)
        site.occ = 4.0 / 192.0  # site multiplicity over the order of the group, as gemmi sums every operator
        site.u_iso = B[name] / (8 * math.pi ** 2)
        small.add_site(site)
    small.setup_cell_images()
    calc = gemmi.StructureFactorCalculatorN(small.cell)
    rng = np.random.default_rng(35)
    rows = []
    for h in range(0, 8):
        for k in range(0, h + 1):
            for l in range(0, k + 1):
                if h == 0:
                    continue
                if len({h % 2, k % 2, l % 2}) != 1:
                    continue
                s = math.sqrt(h * h + k * k + l * l) / (2 * A)
                if s > 0.75:
                    continue
                f = calc.calculate_sf_from_small_structure(small, (h, k, l))
                f2 = abs(f) ** 2 / 100.0
                theta = math.asin(s * LAMBDA)
                y = (1 + 0.001 * EXT1 * LAMBDA ** 3 * f2 / math.sin(2 * theta)) ** -0.5
                i_true = SCALE * y * f2
                sig = 0.01 * i_true + 0.02
                for idx in ([(h, k, l)] + ([(k, h, -l)] if (h + k + l) % 3 == 0 else [])):
                    rows.append((idx, i_true + rng.normal(0, sig), sig))
    with open(f"{folder}/nacl_sx.int", "w") as out:
        out.write("NaCl, neutron single-crystal intensities simulated with gemmi (S = 2.5, Ext1 = 8.0)\n")
        out.write("(3i4,2f13.4,i3,4f8.4)\n")
        out.write("!  Lambda  Itypdata  iPow\n")
        out.write(f"{LAMBDA:8.4f}{0:8d}{0:8d}\n")
        for (h, k, l), i, sg in rows:
            out.write(f"{h:4d}{k:4d}{l:4d}{i:13.4f}{sg:13.4f}{1:3d}\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "docs/examples")
