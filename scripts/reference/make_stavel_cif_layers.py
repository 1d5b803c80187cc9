#!/usr/bin/python3
"""A CIF of a layered crystal for the stavel CIF-conversion test, written with gemmi.

Run with Debian's interpreter: /usr/bin/python3 scripts/reference/make_stavel_cif_layers.py
It writes tests/data/stavel/ni_layers.cif: the fault-free close-packed nickel crystal of
tests/data/stavel/fcc_perfect.flts (layers of a = 2.5 A, spacing a sqrt(2/3)) as the three layers
of its hexagonal cell listed in space group P 1, one atom per layer at z = 0, 1/3, 2/3. Cut with
three layer types of thickness 1/3 it is the stacking A C B of the crystal whose powder pattern
scripts/reference/make_stavel_powder_reference.py computes with gemmi (tests/data/stavel/fcc_powder_gemmi.txt).
"""
import math
import os

import gemmi

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "stavel")

A = 2.5
C = 3 * A * math.sqrt(2.0 / 3.0)


def main():
    small = gemmi.SmallStructure()
    small.name = "ni_layers"
    small.cell = gemmi.UnitCell(A, A, C, 90, 90, 120)
    small.spacegroup_hm = "P 1"
    for label, xyz in (("Ni1", (0, 0, 0)), ("Ni2", (2 / 3, 1 / 3, 1 / 3)), ("Ni3", (1 / 3, 2 / 3, 2 / 3))):
        site = gemmi.SmallStructure.Site()
        site.label = label
        site.type_symbol = "Ni"
        site.element = gemmi.Element("Ni")
        site.fract = gemmi.Fractional(*xyz)
        site.occ = 1.0
        site.u_iso = 0.0
        small.add_site(site)
    doc = gemmi.cif.Document()
    block = doc.add_new_block("ni_layers")
    block.set_pair("_cell_length_a", "%.6f" % A)
    block.set_pair("_cell_length_b", "%.6f" % A)
    block.set_pair("_cell_length_c", "%.6f" % C)
    block.set_pair("_cell_angle_alpha", "90")
    block.set_pair("_cell_angle_beta", "90")
    block.set_pair("_cell_angle_gamma", "120")
    block.set_pair("_symmetry_space_group_name_H-M", gemmi.cif.quote(small.spacegroup_hm))
    loop = block.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z", "occupancy",
                                           "U_iso_or_equiv"])
    for site in small.sites:
        loop.add_row([site.label, site.type_symbol, "%.6f" % site.fract.x, "%.6f" % site.fract.y,
                      "%.6f" % site.fract.z, "%.4f" % site.occ, "%.4f" % site.u_iso])
    doc.write_file(os.path.join(OUT, "ni_layers.cif"))
    # The file reads back as the same crystal.
    back = gemmi.read_small_structure(os.path.join(OUT, "ni_layers.cif"))
    assert len(back.sites) == 3 and abs(back.cell.c - C) < 1e-5


if __name__ == "__main__":
    main()
