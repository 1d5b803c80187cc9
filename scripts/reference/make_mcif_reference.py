#!/usr/bin/python3
"""Magnetic CIF test files and their reference table.

Each test structure is given as every atom of its magnetic cell with its moment (crystal-axis
components, Bohr magnetons). spglib finds its magnetic space group; the files are then written in
the layouts that databases and programs use (operators with the time reversal in the triplet or in
a column of their own, with or without centring loops, dot or underscore names, quoted or bare
values, CRLF line ends, a UTF-8 byte-order mark, tabs).

The reference table is made by reading every written file back with gemmi's CIF parser (cell,
operators, atoms, moments) and by giving spglib the structure that the file's own operators
generate from its atoms (magnetic space-group type, UNI and BNS numbers, number of operators).

Run:  /usr/bin/python3 scripts/reference/make_mcif_reference.py tests/data/magnetic/mcif
"""
import math
import os
import sys
from fractions import Fraction

import gemmi
import numpy as np
import spglib


def frac_text(x):
    f = Fraction(x).limit_denominator(12)
    if abs(float(f) - x) > 1e-6:
        return "%.4f" % x
    return str(f)


def triplet(rot, t, letters=("x", "y", "z")):
    parts = []
    for i in range(3):
        s = ""
        for j in range(3):
            c = int(round(rot[i][j]))
            if c == 0:
                continue
            s += ("-" if c < 0 else ("+" if s else "")) + ("" if abs(c) == 1 else str(abs(c))) + letters[j]
        tt = t[i] - math.floor(t[i] + 1e-6)
        if abs(tt) > 1e-6:
            s += "+" + frac_text(tt)
        parts.append(s)
    return ",".join(parts)


def moment_matrix(rot, theta):
    return np.rint(theta * round(np.linalg.det(rot)) * np.array(rot)).astype(int)


def cell_matrix(cell):
    a, b, c, al, be, ga = cell
    return np.array(gemmi.UnitCell(a, b, c, al, be, ga).orth.mat.tolist())


def magnetic_dataset(cell, positions, types, moments_axis):
    """spglib on atoms with moments in crystal-axis components."""
    A = cell_matrix(cell)
    L = np.array(cell[:3])
    cart = [A @ (np.array(m) / L) for m in moments_axis]
    return spglib.get_magnetic_symmetry_dataset((A.T, positions, types, cart), symprec=1e-4)


# Each structure: cell, atoms of the magnetic cell (label, species, x, y, z, mx, my, mz), plus
# what the files say about the group's origin.
STRUCTURES = {
    "tetragonal_afm": dict(
        cell=(3.9, 3.9, 7.8, 90, 90, 90), parent=("P 4/m m m", 123), k="0,0,1/2",
        atoms=[("Mn1", "Mn3+", 0, 0, 0, 0, 0, 3.0), ("Mn1", "Mn3+", 0, 0, 0.5, 0, 0, -3.0),
               ("O1", "O", 0.5, 0.5, 0.25, 0, 0, 0), ("O1", "O", 0.5, 0.5, 0.75, 0, 0, 0)]),
    "kagome_120": dict(
        cell=(5.0, 5.0, 4.0, 90, 90, 120), parent=("P 6/m m m", 191), k="0,0,0",
        atoms=None),
    "body_centred_fm": dict(
        cell=(5.0, 6.0, 7.0, 90, 90, 90), parent=("I m m m", 71), k="0,0,0",
        atoms=[("Ni1", "Ni2+", 0, 0, 0, 0, 0, 2.0), ("Ni1", "Ni2+", 0.5, 0.5, 0.5, 0, 0, 2.0)]),
    "monoclinic_incommensurate": dict(
        cell=(5.1, 4.2, 6.3, 90, 101.3, 90), parent=("P 21/m", 11), k="0,0,0.1234",
        atoms=[("Co1", "Co2+", 0.1, 0.25, 0.3, 1.2, 0, 0.7), ("Co1", "Co2+", 0.9, 0.75, 0.7, 1.2, 0, 0.7),
               ("O1", "O2-", 0.3, 0.25, 0.1, 0, 0, 0), ("O1", "O2-", 0.7, 0.75, 0.9, 0, 0, 0)]),
    "grey_cubic": dict(
        cell=(4.0, 4.0, 4.0, 90, 90, 90), parent=("P m -3 m", 221), k="0,0,0",
        atoms=[("Fe1", "Fe", 0, 0, 0, 0, 0, 0), ("Al1", "Al", 0.5, 0.5, 0.5, 0, 0, 0)]),
}


def kagome_atoms():
    a = 5.0
    A = cell_matrix((a, a, 4.0, 90, 90, 120))
    L = np.array([a, a, 4.0])
    out = []
    sites = [(0.5, 0, 0), (0, 0.5, 0), (0.5, 0.5, 0)]
    for s in sites:
        r = A @ np.array(s) - A @ np.array((1 / 3, 1 / 3, 0))  # from the triangle's centre
        m = 2.5 * r / np.linalg.norm(r)
        axis = np.linalg.solve(A, m) * L
        out.append(("Mn1", "Mn2+", *s, *[float(round(v, 4)) for v in axis]))
    out.append(("Ga1", "Ga", 1 / 3, 2 / 3, 0.5, 0, 0, 0))
    out.append(("Ga1", "Ga", 2 / 3, 1 / 3, 0.5, 0, 0, 0))
    return out


STRUCTURES["kagome_120"]["atoms"] = kagome_atoms()


def group_of(s):
    pos = [a[2:5] for a in s["atoms"]]
    species = sorted({a[1] for a in s["atoms"]})
    types = [species.index(a[1]) + 1 for a in s["atoms"]]
    mom = [a[5:8] for a in s["atoms"]]
    ds = magnetic_dataset(s["cell"], pos, types, mom)
    ops = []
    for r, t, th in zip(ds["rotations"], ds["translations"], ds["time_reversals"]):
        t = [x - math.floor(x + 1e-6) for x in t]
        ops.append((np.array(r), np.array(t), -1 if th else 1))
    # Identity first, then in spglib's order.
    ops.sort(key=lambda o: not (np.array_equal(o[0], np.eye(3)) and np.allclose(o[1], 0) and o[2] == 1))
    # The asymmetric unit: the first atom of each orbit.
    seen, asym, used = set(), [], set()
    for i, e in enumerate(ds["equivalent_atoms"]):
        if e not in seen:
            seen.add(e)
            atom = list(s["atoms"][i])
            base, n = atom[0].rstrip("0123456789"), 1
            while base + str(n) in used:
                n += 1
            atom[0] = base + str(n)
            used.add(atom[0])
            asym.append(tuple(atom))
    return ds, ops, asym


def split_centrings(ops):
    """Centring translations (with their signs) and coset representatives."""
    cent = [o for o in ops if np.array_equal(o[0], np.eye(3))]
    reps = []
    for o in ops:
        covered = False
        for r in reps:
            for c in cent:
                if np.array_equal(r[0], o[0]) and r[2] * c[2] == o[2]:
                    d = (r[1] + c[1] - o[1])
                    if np.allclose(d - np.rint(d), 0, atol=1e-5):
                        covered = True
        if not covered:
            reps.append(o)
    return reps, cent


def num(x, sd=None):
    s = ("%.6f" % x).rstrip("0").rstrip(".") if abs(x - round(x)) > 1e-9 else "%d" % round(x)
    if s == "-0":
        s = "0"
    return s + ("(%d)" % sd if sd is not None else "")


def common_head(s, name, style):
    a, b, c, al, be, ga = s["cell"]
    out = ["data_" + name, ""]
    if style == "old":
        out += ["_magnetic_cell_length_a %s" % num(a, 2), "_magnetic_cell_length_b %s" % num(b, 2),
                "_magnetic_cell_length_c %s" % num(c, 3), "_magnetic_cell_angle_alpha %s" % num(al),
                "_magnetic_cell_angle_beta %s" % num(be), "_magnetic_cell_angle_gamma %s" % num(ga), ""]
    else:
        out += ["_cell_length_a %s" % num(a, 2), "_cell_length_b %s" % num(b, 2), "_cell_length_c %s" % num(c, 3),
                "_cell_angle_alpha %s" % num(al), "_cell_angle_beta %s" % num(be), "_cell_angle_gamma %s" % num(ga), ""]
    return out


def write_file(path, name, s, style, crlf=False, bom=False, tabs=False):
    ds, ops, asym = group_of(s)
    bns = spglib.get_magnetic_spacegroup_type(ds["uni_number"])["bns_number"]
    out = ["# magnetic structure %s, %s layout" % (name, style)]
    out += common_head(s, name, style)
    psym, pnum = s["parent"]
    if style == "magndata":
        out += ['_parent_space_group.name_H-M_alt  "%s"' % psym, "_parent_space_group.IT_number  %d" % pnum,
                "_parent_space_group.child_transform_Pp_abc  'a,b,c;0,0,0'",
                "_space_group_magn.number_BNS  %s" % bns, "",
                "loop_", "_parent_propagation_vector.id", "_parent_propagation_vector.kxkykz",
                "k1 [%s]" % s["k"].replace(",", " ") if False else "k1 '%s'" % s["k"], ""]
        reps, cent = split_centrings(ops)
        out += ["loop_", "_space_group_symop_magn_operation.id", "_space_group_symop_magn_operation.xyz"]
        for i, (r, t, th) in enumerate(reps):
            out.append("%d %s,%+d" % (i + 1, triplet(r, t), th))
        out += ["", "loop_", "_space_group_symop_magn_centering.id", "_space_group_symop_magn_centering.xyz"]
        for i, (r, t, th) in enumerate(cent):
            out.append("%d %s,%+d" % (i + 1, triplet(r, t), th))
        out += ["", "loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_symmetry_multiplicity",
                "_atom_site_Wyckoff_symbol", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                "_atom_site_occupancy"]
        for at in asym:
            out.append("%s %s . . %s %s %s 1" % (at[0], at[1], num(at[2], 1), num(at[3]), num(at[4])))
        out += ["", "loop_", "_atom_site_moment.label", "_atom_site_moment.crystalaxis_x",
                "_atom_site_moment.crystalaxis_y", "_atom_site_moment.crystalaxis_z", "_atom_site_moment.symmform"]
        for at in asym:
            if any(abs(v) > 0 for v in at[5:8]):
                out.append("%s %s %s %s mx,my,mz" % (at[0], num(at[5], 3), num(at[6]), num(at[7])))
    elif style == "old":
        out += ["_magnetic_space_group_standard_setting 'yes'", "_parent_space_group.name_H-M %s" % psym.replace(" ", ""),
                "_parent_space_group.IT_number %d" % pnum, "_magnetic_space_group_BNS_number %s" % bns, "",
                "loop_", "_magnetic_propagation_vector_seq_id", "_magnetic_propagation_vector_kxkykz",
                "k1 '%s'" % s["k"], "",
                "loop_", "_magnetic_space_group_symop_id", "_magnetic_space_group_symop_operation_xyz",
                "_magnetic_space_group_symop_operation_mxyz", "_magnetic_space_group_symop_operation_timereversal"]
        for i, (r, t, th) in enumerate(ops):
            out.append("%d %s %s %+d" % (i + 1, triplet(r, t), triplet(moment_matrix(r, th), (0, 0, 0),
                                                                      ("mx", "my", "mz")), th))
        out += ["", "loop_", "_magnetic_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_B_iso_or_equiv", "_atom_site_occupancy"]
        for at in asym:
            out.append("%s %s %s %s %s 0.5(1) 1.0" % (at[0], at[1], num(at[2]), num(at[3]), num(at[4])))
        out += ["", "loop_", "_magnetic_atom_site_moment_label", "_magnetic_atom_site_moment_crystalaxis_mx",
                "_magnetic_atom_site_moment_crystalaxis_my", "_magnetic_atom_site_moment_crystalaxis_mz"]
        for at in asym:
            if any(abs(v) > 0 for v in at[5:8]):
                out.append("%s %s %s %s" % (at[0], num(at[5]), num(at[6]), num(at[7], 2)))
    elif style == "symop_dot":
        reps, cent = split_centrings(ops)
        out += ['_parent_space_group.name_H-M "%s"' % psym, "_parent_space_group.IT_number %d" % pnum,
                "_space_group.magn_number_BNS %s" % bns,
                "_magnetic_space_group.transform_from_parent_Pp_abc 'a, b, c; 0, 0, 0'", "",
                "loop_", "_space_group_symop.magn_id", "_space_group_symop.magn_operation_xyz",
                "_space_group_symop.magn_operation_mxmymz"]
        for i, (r, t, th) in enumerate(reps):
            out.append("%d %s,%+d %s" % (i + 1, triplet(r, t), th, triplet(moment_matrix(r, th), (0, 0, 0),
                                                                         ("mx", "my", "mz"))))
        out += ["", "loop_", "_space_group_symop.magn_centering_id", "_space_group_symop.magn_centering_xyz",
                "_space_group_symop.magn_centering_mxmymz"]
        for i, (r, t, th) in enumerate(cent):
            out.append("%d %s,%+d %s" % (i + 1, triplet(r, t), th, "mx,my,mz" if th > 0 else "-mx,-my,-mz"))
        out += ["", "loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv"]
        for at in asym:
            out.append("%s\t%s\t%s\t%s\t%s\t0.0100(5)" % (at[0], at[1], num(at[2]), num(at[3]), num(at[4])))
        out += ["", "loop_", "_atom_site_moment_label", "_atom_site_moment_crystalaxis_x",
                "_atom_site_moment_crystalaxis_y", "_atom_site_moment_crystalaxis_z"]
        for at in asym:
            if any(abs(v) > 0 for v in at[5:8]):
                out.append("%s %s %s %s" % (at[0], num(at[5]), num(at[6]), num(at[7])))
    elif style == "writer_old":
        out += ["_parent_space_group.name_H-M  \"%s\"" % psym, "_parent_space_group.IT_number  %d" % pnum,
                "_space_group.magn_number_BNS  %s" % bns, "",
                "loop_", "_irrep_id", "_irrep_dimension", "_irrep_small_dimension", "_irrep_direction_type",
                "_irrep_action", "_irrep_modes_number", "mGM1+ 1 1 (a) primary 2", "mGM2+ 1 1 (a) secondary 1", "",
                "loop_", "_magnetic_propagation_vector_seq_id", "_magnetic_propagation_vector_kxkykz",
                "k1 '%s'" % s["k"], "",
                "loop_", "_magnetic_atom_site_moment_symmetry_constraints_label",
                "_atom_site_magnetic_moment_symmetry_constraints_mxmymz"]
        for at in asym:
            if any(abs(v) > 0 for v in at[5:8]):
                out.append("%s mx,0,mz" % at[0])
        out += ["", "loop_", "_space_group_magn_symop_operation.id", "_space_group_magn_symop_operation.xyz",
                "_space_group_magn_symop_operation.mxmymz"]
        for i, (r, t, th) in enumerate(ops):
            out.append("%3d %s,%+d %s" % (i + 1, triplet(r, t), th, triplet(moment_matrix(r, th), (0, 0, 0),
                                                                          ("mx", "my", "mz"))))
        out += ["", "loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "_atom_site_occupancy",
                "_atom_site_symmetry_multiplicity", "_atom_site_Wyckoff_label"]
        for at in asym:
            out.append("%-6s%6s %s %s %s 0.01 1.0 ? ?" % (at[0], at[1], num(at[2]), num(at[3]), num(at[4])))
        out += ["", "loop_", "_atom_site_moment_label", "_atom_site_moment_crystalaxis_x",
                "_atom_site_moment_crystalaxis_y", "_atom_site_moment_crystalaxis_z"]
        for at in asym:
            if any(abs(v) > 0 for v in at[5:8]):
                out.append("%-8s %s %s %s" % (at[0], num(at[5], 4), num(at[6]), num(at[7], 4)))
    out.append("")
    text = ("\r\n" if crlf else "\n").join(out)
    if tabs:
        text = text.replace("loop_\n", "loop_\t\n")
    data = text.encode("utf-8")
    if bom:
        data = b"\xef\xbb\xbf" + data
    with open(path, "wb") as f:
        f.write(data)


FILES = [
    ("tetragonal_afm_magndata.mcif", "tetragonal_afm", "magndata", {}),
    ("tetragonal_afm_old_crlf.mcif", "tetragonal_afm", "old", {"crlf": True}),
    ("kagome_120_symop_dot_bom.mcif", "kagome_120", "symop_dot", {"bom": True, "tabs": True}),
    ("kagome_120_magndata.mcif", "kagome_120", "magndata", {}),
    ("body_centred_fm_old.mcif", "body_centred_fm", "old", {}),
    ("body_centred_fm_symop_dot.mcif", "body_centred_fm", "symop_dot", {}),
    ("monoclinic_incommensurate_writer_old.mcif", "monoclinic_incommensurate", "writer_old", {}),
    ("grey_cubic_magndata.mcif", "grey_cubic", "magndata", {}),
]


def parse_sign_op(text):
    """Coordinate triplet and time-reversal sign of an operator text."""
    text = text.replace(" ", "")
    head, _, sign = text.rpartition(",")
    return gemmi.Op(head), int(sign)


def read_back(path):
    """Cell, operators, atoms and moments of a file through gemmi's CIF parser."""
    with open(path, "rb") as f:
        raw = f.read().decode("utf-8-sig").replace("\r\n", "\n")
    block = gemmi.cif.read_string(raw).sole_block()
    def value(*names):
        for n in names:
            v = block.find_value(n)
            if v is not None:
                return gemmi.cif.as_number(v)
        raise KeyError(names)
    cell = [value("_cell_length_a", "_magnetic_cell_length_a"), value("_cell_length_b", "_magnetic_cell_length_b"),
            value("_cell_length_c", "_magnetic_cell_length_c"), value("_cell_angle_alpha", "_magnetic_cell_angle_alpha"),
            value("_cell_angle_beta", "_magnetic_cell_angle_beta"), value("_cell_angle_gamma", "_magnetic_cell_angle_gamma")]
    ops = []
    for tags in (["_space_group_symop_magn_operation.xyz"], ["_space_group_symop.magn_operation_xyz"],
                 ["_space_group_magn_symop_operation.xyz"]):
        col = block.find_values(tags[0])
        if len(col):
            ops = [parse_sign_op(gemmi.cif.as_string(v)) for v in col]
    table = block.find(["_magnetic_space_group_symop_operation_xyz", "_magnetic_space_group_symop_operation_timereversal"])
    if len(table):
        ops = [(gemmi.Op(gemmi.cif.as_string(r[0])), int(r[1])) for r in table]
    cent = [(gemmi.Op("x,y,z"), 1)]
    for tag in ("_space_group_symop_magn_centering.xyz", "_space_group_symop.magn_centering_xyz"):
        col = block.find_values(tag)
        if len(col):
            cent = [parse_sign_op(gemmi.cif.as_string(v)) for v in col]
    full = []
    for c, cs in cent:
        for o, s in ops:
            full.append((c * o, cs * s))
    atoms = []
    for lab in ("_atom_site_label", "_magnetic_atom_site_label"):
        t = block.find([lab, "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"])
        if len(t):
            for r in t:
                atoms.append([r[0]] + [gemmi.cif.as_number(r[i]) for i in (1, 2, 3)] + [0.0, 0.0, 0.0])
    for pre in ("_atom_site_moment.", "_atom_site_moment_", "_magnetic_atom_site_moment_"):
        names = [pre + "label"] + [pre + "crystalaxis_" + c for c in ("x", "y", "z")]
        if pre == "_magnetic_atom_site_moment_":
            names = [pre + "label"] + [pre + "crystalaxis_m" + c for c in ("x", "y", "z")]
        t = block.find(names)
        for r in t:
            for at in atoms:
                if at[0] == r[0]:
                    at[4:7] = [gemmi.cif.as_number(r[i]) for i in (1, 2, 3)]
    constraints = block.find(["_magnetic_atom_site_moment_symmetry_constraints_label",
                              "_atom_site_magnetic_moment_symmetry_constraints_mxmymz"])
    for r in constraints:
        text = gemmi.cif.as_string(r[1])
        for at in atoms:
            if at[0] == r[0]:
                m = dict(mx=at[4], my=at[5], mz=at[6])
                at[4:7] = [m.get(p, 0.0) if p in m else float(p) for p in text.split(",")]
    return cell, full, atoms


def expand(cell, ops, atoms):
    """Every atom of the magnetic cell with its moment, from the file's operators."""
    L = np.array(cell[:3])
    pos, types, mom = [], [], []
    for n, at in enumerate(atoms):
        x = np.array(at[1:4])
        u = np.array(at[4:7]) / L
        for op, sign in ops:
            R = np.array(op.rot, dtype=float) / gemmi.Op.DEN
            t = np.array(op.tran, dtype=float) / gemmi.Op.DEN
            y = (R @ x + t) % 1.0
            if any(np.allclose(((y - p + 0.5) % 1.0) - 0.5, 0, atol=1e-4) for p, ty in zip(pos, types) if ty == n + 1):
                continue
            pos.append(y)
            types.append(n + 1)
            mom.append((sign * round(np.linalg.det(R)) * (R @ u)) * L)
    return pos, types, mom


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/data/magnetic/mcif"
    os.makedirs(folder, exist_ok=True)
    rows = ["# Reference values of the magnetic CIF test files: gemmi's CIF parser for the cell, atoms and",
            "# moments; spglib for the magnetic space group of the structure the file's operators generate.",
            "# Made by scripts/reference/make_mcif_reference.py (run: /usr/bin/python3 scripts/reference/make_mcif_reference.py "
            "tests/data/magnetic/mcif).",
            "# file <name> <operators> <msg_type> <bns_number> <atoms> a b c alpha beta gamma",
            "# atom <label> x y z mx my mz"]
    for fname, sname, style, opts in FILES:
        write_file(os.path.join(folder, fname), sname, STRUCTURES[sname], style, **opts)
        cell, ops, atoms = read_back(os.path.join(folder, fname))
        pos, types, mom = expand(cell, ops, atoms)
        ds = magnetic_dataset(cell, pos, types, mom)
        bns = spglib.get_magnetic_spacegroup_type(ds["uni_number"])["bns_number"]
        if ds["n_operations"] != len(ops):
            raise SystemExit("%s: the file's operators (%d) are not the structure's group (%d)"
                             % (fname, len(ops), ds["n_operations"]))
        rows.append("file %s %d %d %s %d %s" % (fname, len(ops), ds["msg_type"], bns, len(atoms),
                                                 " ".join("%.6g" % v for v in cell)))
        for at in atoms:
            rows.append("atom %s %s" % (at[0], " ".join("%.6g" % v for v in at[1:])))
    with open(os.path.join(folder, "reference.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
