#!/usr/bin/python3
"""Neighbour distances of real ionic structures for the bond-valence-sum tests.

For every atom of the asymmetric unit the distances to all atoms of opposite charge sign within
the cut-off, found by pymatgen's periodic neighbour search on the structure it builds from the
space group (independent of the library's own symmetry and neighbour search). The test sums
exp((d0 - d)/b) over these distances with the library's bond-valence parameters and compares the
result with the library's bond-valence sums.

Regenerate: /usr/bin/python3 scripts/reference/make_bvs_reference.py > tests/data/bondvalence/bvs_reference.txt
Structures: NaCl (rock salt), TiO2 (rutile), SrTiO3 (cubic perovskite), Al2O3 (corundum),
MgAl2O4 (spinel, origin choice 1, given to the library by its Hall symbol), with cell parameters and coordinates from the standard
crystallographic literature (rounded).
"""
from pymatgen.core import Lattice, Structure

STRUCTURES = [
    ("NaCl", "F m -3 m", "Fm-3m", (5.6402, 5.6402, 5.6402, 90, 90, 90), 3.2,
     [("Na", "Na", 1, (0, 0, 0)), ("Cl", "Cl", -1, (0.5, 0.5, 0.5))]),
    ("TiO2", "P 42/m n m", "P4_2/mnm", (4.5937, 4.5937, 2.9587, 90, 90, 90), 2.4,
     [("Ti", "Ti", 4, (0, 0, 0)), ("O", "O", -2, (0.3048, 0.3048, 0))]),
    ("SrTiO3", "P m -3 m", "Pm-3m", (3.905, 3.905, 3.905, 90, 90, 90), 3.0,
     [("Sr", "Sr", 2, (0.5, 0.5, 0.5)), ("Ti", "Ti", 4, (0, 0, 0)), ("O", "O", -2, (0.5, 0, 0))]),
    ("Al2O3", "R -3 c", "R-3c", (4.7589, 4.7589, 12.991, 90, 90, 120), 2.2,
     [("Al", "Al", 3, (0, 0, 0.35216)), ("O", "O", -2, (0.30624, 0, 0.25))]),
    ("MgAl2O4", "F 4d 2 3 -1d", "Fd-3m", (8.0832, 8.0832, 8.0832, 90, 90, 90), 2.3,
     [("Mg", "Mg", 2, (0, 0, 0)), ("Al", "Al", 3, (0.625, 0.625, 0.625)),
      ("O", "O", -2, (0.3874, 0.3874, 0.3874))]),
]


def main():
    print("# Neighbour distances from scripts/reference/make_bvs_reference.py (pymatgen neighbour search).")
    print("# structure name, HM symbol, cell, cut-off, atoms in cell; then per atom: label symbol")
    print("# charge x y z, a line with the number of opposite-sign neighbours and their labels and distances.")
    for name, symbol, pmg_symbol, cell, cutoff, atoms in STRUCTURES:
        lattice = Lattice.from_parameters(*cell)
        structure = Structure.from_spacegroup(
            pmg_symbol, lattice, [a[1] for a in atoms], [a[3] for a in atoms],
            site_properties={"charge": [a[2] for a in atoms], "label": [a[0] for a in atoms]})
        print(f"structure {name}")
        print(f"symbol {symbol}")
        print("cell " + " ".join(f"{v:.4f}" for v in cell))
        print(f"cutoff {cutoff}")
        print(f"cell_atoms {len(structure)}")
        print(f"atoms {len(atoms)}")
        for label, sym, charge, x in atoms:
            site = next(s for s in structure if s.properties["label"] == label)
            neighbours = structure.get_neighbors(site, cutoff)
            dist = sorted((n.nn_distance, n.properties["label"]) for n in neighbours
                          if n.properties["charge"] * charge < 0)
            print(f"{label} {sym} {charge} " + " ".join(f"{v:.5f}" for v in x))
            print(f"{len(dist)} " + " ".join(f"{l} {d:.5f}" for d, l in dist))


if __name__ == "__main__":
    main()
