#!/usr/bin/python3
"""Neutron structure factors of a CIF's model by gemmi, beside those of a reflection file that the
refinement wrote with its complex-structure-factor switch (Hkl 3: h k l Mult Freal Fimag 2T
Intensity Code, in units of 1e-12 cm), for the tests of structures converted to control files:

  h k l F_gemmi F_file    one line per reflection of the file (code 1), both moduli in fm

Usage: check_neutron_sf_gemmi.py MODEL.cif REFLECTIONS.hkl. When gemmi cannot be imported it
prints "no gemmi" and exits with status 2, so that a caller can tell a missing oracle from a
failure.
"""
import sys

try:
    import gemmi
except ImportError:
    print("no gemmi")
    sys.exit(2)


def main():
    structure = gemmi.read_small_structure(sys.argv[1])
    calculator = gemmi.StructureFactorCalculatorN(structure.cell)
    with open(sys.argv[2]) as reflections:
        for line in reflections:
            w = line.split()
            if len(w) != 9 or w[-1] != "1" or not all(c.lstrip("-").isdigit() for c in w[:3]):
                continue
            hkl = [int(c) for c in w[:3]]
            f = abs(calculator.calculate_sf_from_small_structure(structure, hkl))
            # 1e-12 cm is 10 fm.
            own = 10.0 * (float(w[4]) ** 2 + float(w[5]) ** 2) ** 0.5
            print(*hkl, f"{f:.5f}", f"{own:.5f}")


if __name__ == "__main__":
    main()
