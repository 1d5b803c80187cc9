#!/usr/bin/python3
"""Writes the structure files the CIF converter's tests convert, and their reference table.

Three known structures (rock salt, rutile, a monoclinic iron sulphide) are written as a CIF through
gemmi's CIF writer, as a SHELX instruction file with the symmetry operators of gemmi's group tables,
and as a keyword structure file.  The reference table gives, per structure, the cell and the
Hermann-Mauguin symbol of gemmi's group, and per atom the label, species, coordinates, Biso, the
occupancy and the occupancy of the control file: the occupancy times the site multiplicity over the
general multiplicity, both counted by applying gemmi's operators to the site.

Run: /usr/bin/python3 scripts/reference/make_felvarin_fixtures.py  (writes tests/data/structures/felvarin/)
"""
import math
import os

import gemmi

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "structures", "felvarin")

STRUCTURES = [
    ("nacl", "F m -3 m", (5.6402, 5.6402, 5.6402, 90.0, 90.0, 90.0),
     [("Na1", "Na", 0.0, 0.0, 0.0, 1.2, 1.0), ("Cl1", "Cl", 0.5, 0.5, 0.5, 0.9, 1.0)]),
    ("rutile", "P 42/m n m", (4.5937, 4.5937, 2.9587, 90.0, 90.0, 90.0),
     [("Ti1", "Ti", 0.0, 0.0, 0.0, 0.4, 1.0), ("O1", "O", 0.3048, 0.3048, 0.0, 0.6, 1.0)]),
    ("mono", "P 1 21/c 1", (5.1, 6.2, 7.3, 90.0, 104.5, 90.0),
     [("Fe1", "Fe", 0.1, 0.2, 0.3, 0.5, 0.5), ("S1", "S", 0.25, 0.35, 0.45, 0.7, 1.0)]),
]

EIGHT_PI2 = 8.0 * math.pi ** 2


def site_multiplicity(ops, xyz):
    images = []
    for op in ops:
        p = [v % 1.0 for v in op.apply_to_xyz(list(xyz))]
        p = [0.0 if abs(v - 1.0) < 1e-6 else v for v in p]
        if not any(all(abs(a - b) < 1e-5 for a, b in zip(p, q)) for q in images):
            images.append(p)
    return len(images)


def write_cif(path, code, sg, cell, atoms):
    doc = gemmi.cif.Document()
    block = doc.add_new_block(code)
    block.set_pair("_publ_section_title", gemmi.cif.quote(code))
    for tag, value in zip(("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"), cell):
        block.set_pair("_cell_" + tag, "%.4f" % value)
    block.set_pair("_symmetry_space_group_name_H-M", gemmi.cif.quote(sg.hm))
    loop = block.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z",
                                           "U_iso_or_equiv", "occupancy"])
    for label, species, x, y, z, biso, occ in atoms:
        loop.add_row([label, species, "%.5f" % x, "%.5f" % y, "%.5f" % z, "%.6f" % (biso / EIGHT_PI2), "%.4f" % occ])
    doc.write_file(path)


def write_shelx(path, code, sg, cell, atoms, ops):
    centring = {"P": 1, "I": 2, "R": 3, "F": 4, "A": 5, "B": 6, "C": 7}[sg.hm[0]]
    centro = ops.is_centrosymmetric()
    lines = ["TITL " + code, "CELL 1.54056 " + " ".join("%.4f" % v for v in cell), "ZERR 4 0 0 0 0 0 0",
             "LATT %d" % (centring if centro else -centring)]
    for op in ops.sym_ops:
        if op == gemmi.Op("x,y,z") or (centro and op.det_rot() < 0):
            continue
        lines.append("SYMM " + op.triplet().upper())
    species = []
    for a in atoms:
        if a[1] not in species:
            species.append(a[1])
    lines.append("SFAC " + " ".join(species))
    lines.append("FVAR 1.0")
    for label, sp, x, y, z, biso, occ in atoms:
        factor = site_multiplicity(ops, (x, y, z)) / len(list(ops))
        lines.append("%s %d %.5f %.5f %.5f %.5f %.6f" % (label, species.index(sp) + 1, x, y, z,
                                                         10.0 + occ * factor, biso / EIGHT_PI2))
    lines += ["HKLF 4", "END"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_xtd(path, code, sg, cell, atoms):
    lines = ["TITLE " + code, "CELL " + " ".join("%.4f" % v for v in cell), "SPGR " + sg.hm]
    for label, sp, x, y, z, biso, occ in atoms:
        lines.append("ATOM %s %s %.5f %.5f %.5f %.4f %.4f" % (label, sp, x, y, z, biso, occ))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    ref = ["# code group a b c alpha beta gamma, then per atom: atom label species x y z biso occ pcr_occ"]
    for code, symbol, cell, atoms in STRUCTURES:
        sg = gemmi.find_spacegroup_by_name(symbol)
        ops = sg.operations()
        write_cif(os.path.join(OUT, code + ".cif"), code, sg, cell, atoms)
        write_shelx(os.path.join(OUT, code + ".ins"), code, sg, cell, atoms, ops)
        write_xtd(os.path.join(OUT, code + ".xtd"), code, sg, cell, atoms)
        # The CIF reads back through gemmi with the same cell and group.
        small = gemmi.read_small_structure(os.path.join(OUT, code + ".cif"))
        assert abs(small.cell.a - cell[0]) < 1e-4 and small.find_spacegroup().hm == sg.hm
        ref.append("structure %s '%s' %s" % (code, sg.hm, " ".join("%.4f" % v for v in cell)))
        order = len(list(ops))
        for label, sp, x, y, z, biso, occ in atoms:
            m = site_multiplicity(ops, (x, y, z))
            ref.append("atom %s %s %.5f %.5f %.5f %.4f %.4f %.8f" % (label, sp, x, y, z, biso, occ, occ * m / order))
    with open(os.path.join(OUT, "reference.txt"), "w") as f:
        f.write("\n".join(ref) + "\n")


if __name__ == "__main__":
    main()
