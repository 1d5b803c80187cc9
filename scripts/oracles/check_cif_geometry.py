#!/usr/bin/python3
"""Reads the CIF geometry blocks the geometry tests compare against with gemmi's CIF parser
(Debian's python3-gemmi) and lists what it finds, for the tests to compare against.

    /usr/bin/python3 scripts/oracles/check_cif_geometry.py tests/data/geometry/rutile_geometry.cif \
        > tests/data/geometry/rutile_geometry_gemmi.txt

The blocks have no data_ line of their own (the caller's CIF report holds it): one is added.
Output: "ops n" and one "op TEXT" per operator, "bond" rows (label_1 label_2 distance
site_symmetry_2 publ_flag) and "angle" rows (label_1 label_2 label_3 angle site_symmetry_1
site_symmetry_3 publ_flag), as gemmi reads them.
"""
import sys

import gemmi


def main():
    with open(sys.argv[1]) as f:
        text = "data_geometry\n" + f.read()
    block = gemmi.cif.read_string(text).sole_block()
    print("# Read by gemmi %s (scripts/oracles/check_cif_geometry.py)." % gemmi.__version__)
    print("setting", block.find_value("_symmetry_cell_setting"))
    print("hm", block.find_value("_symmetry_space_group_name_H-M"))
    ops = list(block.find_values("_symmetry_equiv_pos_as_xyz"))
    print("ops", len(ops))
    for op in ops:
        print("op", op)
    bonds = block.find("_geom_bond_", ["atom_site_label_1", "atom_site_label_2", "distance",
                                       "site_symmetry_2", "publ_flag"])
    for row in bonds:
        print("bond", " ".join(row))
    loop = block.find_loop("_geom_angle").get_loop()
    width = len(loop.tags)
    for k in range(0, len(loop.values), width):
        print("angle", " ".join(loop.values[k:k + width]))


if __name__ == "__main__":
    main()
