#!/usr/bin/python3
"""Writes the CIF files that the bond-valence front end's import is checked on, through gemmi's
own CIF writer, and the cell, group and atoms gemmi reads back from them.

Run from the source tree: /usr/bin/python3 scripts/reference/wdraskel_cif_reference.py
Outputs tests/data/wdraskel/<name>.cif and tests/data/wdraskel/cif_reference.txt, one block per
file: "file NAME", "cell a b c alpha beta gamma", "group OPERATION_COUNT HM", then one
"atom LABEL ELEMENT x y z occupancy" line per site.
"""
import os

import gemmi

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "wdraskel")

STRUCTURES = [
    ("rutile", (4.5937, 4.5937, 2.9587, 90, 90, 90), "P 42/m n m",
     [("Ti1", "Ti", (0.0, 0.0, 0.0), 1.0), ("O1", "O", (0.3048, 0.3048, 0.0), 1.0)]),
    ("monoclinic", (7.123, 5.432, 9.876, 90, 104.5, 90), "P 1 21/c 1",
     [("Li1", "Li", (0.1234, 0.2345, 0.3456), 1.0), ("Fe1", "Fe", (0.25, 0.5, 0.125), 0.5),
      ("O1", "O", (0.4321, 0.1111, 0.2222), 1.0)]),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    reference = []
    for name, cell, hm, sites in STRUCTURES:
        small = gemmi.SmallStructure()
        small.name = name
        small.cell = gemmi.UnitCell(*cell)
        small.spacegroup_hm = hm
        for label, element, xyz, occ in sites:
            site = gemmi.SmallStructure.Site()
            site.label = label
            site.type_symbol = element
            site.element = gemmi.Element(element)
            site.fract = gemmi.Fractional(*xyz)
            site.occ = occ
            site.u_iso = 0.01
            small.add_site(site)
        doc = gemmi.cif.Document()
        doc.add_copied_block(small.make_cif_block())
        path = os.path.join(OUT, name + ".cif")
        doc.write_file(path)
        back = gemmi.read_small_structure(path)
        c = back.cell
        group = gemmi.find_spacegroup_by_name(back.spacegroup_hm)
        reference.append("file %s" % name)
        reference.append("cell %.4f %.4f %.4f %.3f %.3f %.3f" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
        reference.append("group %d %s" % (len(group.operations()), group.hm))
        for site in back.sites:
            f = site.fract
            reference.append("atom %s %s %.4f %.4f %.4f %.4f" % (site.label, site.element.name, f.x, f.y, f.z, site.occ))
    with open(os.path.join(OUT, "cif_reference.txt"), "w") as out:
        out.write("\n".join(reference) + "\n")


if __name__ == "__main__":
    main()
