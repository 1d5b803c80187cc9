#!/usr/bin/python3
"""Reference values of the CIF test files, read by an independent CIF reader (gemmi).

Regenerate with:
    /usr/bin/python3 scripts/reference/make_cif_reference.py tests/data/structures/cif > tests/data/structures/cif_reference.txt

For every data block (the publication block "global" left out) it lists the cell, every
operator of the space group (from the operator loop, else the Hall symbol, else the
Hermann-Mauguin symbol, whose R groups take rhombohedral axes on a rhombohedral cell), and per
atom the label, element, fractional coordinates, occupancy, U(iso), the six U(ij) in the order
11, 22, 33, 12, 13, 23, and the site multiplicity (the number of distinct images under the
operators, modulo lattice translations).
"""
import math
import os
import sys

import gemmi


def group_ops(block, cell):
    for tag in ("_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"):
        col = block.find_values(tag)
        texts = [gemmi.cif.as_string(v) for v in col if not gemmi.cif.is_null(v)]
        if texts:
            return [gemmi.parse_triplet(t) for t in texts]
    for tag in ("_space_group_name_Hall", "_symmetry_space_group_name_Hall"):
        v = block.find_value(tag)
        if v and not gemmi.cif.is_null(v):
            return list(gemmi.symops_from_hall(gemmi.cif.as_string(v)))
    for tag in ("_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M"):
        v = block.find_value(tag)
        if v and not gemmi.cif.is_null(v):
            return list(gemmi.find_spacegroup_by_name(gemmi.cif.as_string(v), cell.alpha, cell.gamma).operations())
    raise SystemExit("no symmetry in block " + block.name)


def multiplicity(ops, fract):
    images = []
    for op in ops:
        p = [x % 1.0 for x in op.apply_to_xyz([fract.x, fract.y, fract.z])]
        if not any(all(min(abs(a - b), 1 - abs(a - b)) < 1e-4 for a, b in zip(p, q)) for q in images):
            images.append(p)
    return len(images)


def main(folder):
    print("# Made by scripts/reference/make_cif_reference.py with gemmi " + gemmi.__version__ + " from the CIFs of "
          + os.path.basename(folder.rstrip("/")) + "/")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".cif"):
            continue
        doc = gemmi.cif.read(os.path.join(folder, name))
        blocks = [b for b in doc if b.name.lower() != "global"]
        for k, block in enumerate(blocks, 1):
            st = gemmi.make_small_structure_from_block(block)
            c = st.cell
            print("block %s %d %s" % (name, k, block.name))
            print("cell %.6f %.6f %.6f %.6f %.6f %.6f" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
            ops = group_ops(block, c)
            print("ops %d" % len(ops))
            for op in ops:
                rot = [x // op.DEN for row in op.rot for x in row]
                tran = [(t % op.DEN) * 24 // op.DEN for t in op.tran]
                print("op " + " ".join(str(x) for x in rot + tran))
            print("atoms %d" % len(st.sites))
            for s in st.sites:
                a = s.aniso
                u = [a.u11, a.u22, a.u33, a.u12, a.u13, a.u23]
                occ = s.occ if not math.isnan(s.occ) else 1.0
                print("atom %s %s %.6f %.6f %.6f %.6f %.6f %s %d" % (
                    s.label, s.element.name, s.fract.x, s.fract.y, s.fract.z, occ, s.u_iso,
                    " ".join("%.6f" % x for x in u), multiplicity(ops, s.fract)))


if __name__ == "__main__":
    main(sys.argv[1])
