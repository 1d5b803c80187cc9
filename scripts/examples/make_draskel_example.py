#!/usr/bin/python3
"""Structure files and bond-valence-sum references for the bond-valence program, from pymatgen.

rutile (keyword file, with BVPAR lines) and SrTiO3 (CIF). For every atom of the asymmetric unit
pymatgen's own neighbour search (on the structure it builds from the space group) gives the
neighbours of opposite charge within the distance limit, and pymatgen's calculate_bv_sum the
bond-valence sum with its parameters: the pair distance R of its element table and b = 0.31.
The keyword file hands those same parameters to the program through BVPAR lines, so the sums
the program lists must equal pymatgen's. The CIF carries no instructions: the program uses the
library's table, and the test sums the library's parameters over pymatgen's distances.

Writes docs/examples/draskel/{rutile.xtd,srtio3.cif} and tests/data/draskel/bvs_pymatgen.txt.
Run with Debian's python3: /usr/bin/python3 scripts/examples/make_draskel_example.py
"""
import math
import os

from pymatgen.analysis.bond_valence import BV_PARAMS, calculate_bv_sum
from pymatgen.core import Element, Lattice, Structure

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# name, file kind, HM symbol for the file, symbol for pymatgen, cell, distance limit,
# atoms (label, element, charge, coordinates)
CASES = [
    ("rutile", "xtd", "P 42/m n m", "P4_2/mnm", (4.5937, 4.5937, 2.9587, 90, 90, 90), 2.5,
     [("Ti1", "Ti", 4, (0.0, 0.0, 0.0)), ("O1", "O", -2, (0.3048, 0.3048, 0.0))]),
    ("srtio3", "cif", "P m -3 m", "Pm-3m", (3.905, 3.905, 3.905, 90, 90, 90), 3.0,
     [("Sr1", "Sr", 2, (0.5, 0.5, 0.5)), ("Ti1", "Ti", 4, (0.0, 0.0, 0.0)), ("O1", "O", -2, (0.5, 0.0, 0.0))]),
]


def pair_r(a, b):
    """The pair distance calculate_bv_sum uses for elements a and b."""
    r1, r2 = BV_PARAMS[Element(a)]["r"], BV_PARAMS[Element(b)]["r"]
    c1, c2 = BV_PARAMS[Element(a)]["c"], BV_PARAMS[Element(b)]["c"]
    return r1 + r2 - r1 * r2 * (math.sqrt(c1) - math.sqrt(c2)) ** 2 / (c1 * r1 + c2 * r2)


def ion(sym, q):
    return "%s%d%s" % (sym, abs(q), "+" if q > 0 else "-")


def key(sym, q):
    return "%s%s%d" % (sym, "+" if q > 0 else "-", abs(q))


def main():
    examples = os.path.join(ROOT, "docs", "examples", "draskel")
    data = os.path.join(ROOT, "tests", "data", "draskel")
    os.makedirs(examples, exist_ok=True)
    os.makedirs(data, exist_ok=True)
    ref = ["# Bond-valence sums from scripts/examples/make_draskel_example.py (pymatgen neighbour search).",
           "# structure, then per atom: label, pymatgen's calculate_bv_sum (its parameters, b = 0.31),",
           "# the number of opposite-sign neighbours and their distances (for the library's parameters)."]
    for name, kind, hm, pmg_symbol, cell, dmax, atoms in CASES:
        structure = Structure.from_spacegroup(
            pmg_symbol, Lattice.from_parameters(*cell), [ion(a[1], a[2]) for a in atoms], [a[3] for a in atoms],
            site_properties={"label": [a[0] for a in atoms]})
        mult = {a[0]: sum(1 for s in structure if s.properties["label"] == a[0]) for a in atoms}
        ref.append("structure %s" % name)
        for label, sym, q, x in atoms:
            site = next(s for s in structure if s.properties["label"] == label)
            nn = structure.get_neighbors(site, dmax)
            bvs = calculate_bv_sum(site, nn)
            opposite = sorted(n.nn_distance for n in nn if n.specie.oxi_state * q < 0)
            ref.append("%s %.5f %d %s" % (label, abs(bvs), len(opposite), " ".join("%.5f" % d for d in opposite)))
        if kind == "xtd":
            total = max(mult.values())
            lines = ["TITLE %s, bond-valence sums with the parameters of pymatgen" % name,
                     "CELL %s" % " ".join("%.4f" % v for v in cell), "SPGR %s" % hm]
            for label, sym, q, x in atoms:
                # occupancies in proportion to the site multiplicities (full sites)
                lines.append("ATOM %s %s %.5f %.5f %.5f 0.5 %.5f" % (label, ion(sym, q), x[0], x[1], x[2],
                                                                     mult[label] / total))
            lines.append("DMAX %.2f" % dmax)
            cations = [a for a in atoms if a[2] > 0]
            anions = [a for a in atoms if a[2] < 0]
            for c in cations:
                for a in anions:
                    lines.append("BVPAR %s %s %.5f 0.31" % (key(c[1], c[2]), key(a[1], a[2]), pair_r(c[1], a[1])))
            with open(os.path.join(examples, name + ".xtd"), "w") as f:
                f.write("\n".join(lines) + "\n")
        else:
            lines = ["data_%s" % name, "_symmetry_space_group_name_H-M '%s'" % hm]
            for k, v in zip(("a", "b", "c", "alpha", "beta", "gamma"), cell):
                lines.append("_cell_%s %s" % (("length_" if k in "abc" else "angle_") + k, v))
            lines += ["loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                      "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy"]
            for label, sym, q, x in atoms:
                lines.append("%s %s %.5f %.5f %.5f 1.0" % (label, ion(sym, q), x[0], x[1], x[2]))
            with open(os.path.join(examples, name + ".cif"), "w") as f:
                f.write("\n".join(lines) + "\n")
    with open(os.path.join(data, "bvs_pymatgen.txt"), "w") as f:
        f.write("\n".join(ref) + "\n")


if __name__ == "__main__":
    main()
