#!/usr/bin/python3
"""Makes the files of the torsion example: a molecule with two free torsions solved as a Z-matrix
rigid group from the clusters of its X-ray powder pattern (docs/examples/tor_x_*).

The molecule is 4-chlorophenetole without its hydrogens, Cl-C6H4-O-CH2-CH3: a ring of six
carbons (M1 .. M6), the oxygen M7 on M1, the chlorine M8 on M4, and the ethyl chain M9, M10 on
the oxygen. Two bonds turn freely: M1-M7 (the dihedral M2-M1-M7-M9) and M7-M9 (the dihedral
M1-M7-M9-M10). Everything here is calculated independently of the suite, with numpy and gemmi;
dihedral angles are IUPAC ones (positive when, looking along the middle bond, the near bond
turns clockwise onto the far one).

Written:
- tor_x.xyz: the molecule as a modelling program gives it, Cartesian coordinates (angstrom) in
  the usual .xyz layout, in its extended conformation (both dihedrals 180);
- tor_x.xtd: the same atoms as a molecule block of the rigid-body converter (brennic), each .xyz
  line "El x y z" becoming "label species x y z 0 0 0 Biso Occ";
- tor_x_cltr.int: the integrated intensities of the clusters of overlapped reflections of the
  molecule in its crystal conformation (dihedrals TAU1 and TAU2) in P 21 21 21, Cu K-alpha1: the
  reflections of the full sphere up to 2theta = 60 degrees (multiplicities included), X-ray
  structure factors from gemmi's symmetry operators and IT92 form factors, B = 3.0 for every
  atom, and the Lorentz-polarisation factor (1 + Cthm cos^2 2theta) / (2 sin^2 theta cos theta)
  with Cthm 0.8, the factor the cluster file's monochromator line gives; reflections closer than
  JOIN degrees in 2theta form one cluster, whose last reflection carries the cluster's
  intensity (the ones before it -1), sigma 0.02 I + 1, no noise.

The crystal's atoms are printed (label, fractional x y z), for the comparison with what the
search finds.

Usage: /usr/bin/python3 scripts/examples/make_torsion_example.py docs/examples
"""
import math
import os
import sys

import gemmi
import numpy as np

from make_solution_example import ry, rz

CELL = (5.92, 7.61, 19.35)  # orthorhombic a, b, c
GROUP = "P 21 21 21"
LAMBDA = 1.540560
CTHM = 0.80
BISO = 3.0
SCALE = 1.0e-3
TTMAX = 60.0
JOIN = 0.05  # degrees
# The crystal: the place of M1 and the turn Rz(PHI) Ry(THETA) Rz(CHI) of the molecule's own frame
# (M1 at its origin, M2 along x, M3 in the xy plane) in the Cartesian frame of the cell.
ORIGIN = (0.457, 0.199, 0.106)
THETA, PHI, CHI = 33.5, 13.5, 179.5
TAU1, TAU2 = 68.0, -103.0  # M2-M1-M7-M9 and M1-M7-M9-M10 in the crystal
RING = 1.39
# label, element, (partner, bond), (partner, angle), (partner, dihedral) of the Z-matrix the
# molecule is built from; dihedral None: the free torsion of the conformation.
ZMATRIX = [
    ("M1", "C", None, None, None),
    ("M2", "C", (1, RING), None, None),
    ("M3", "C", (2, RING), (1, 120.0), None),
    ("M4", "C", (3, RING), (2, 120.0), (1, 0.0)),
    ("M5", "C", (4, RING), (3, 120.0), (2, 0.0)),
    ("M6", "C", (5, RING), (4, 120.0), (3, 0.0)),
    ("M7", "O", (1, 1.37), (2, 120.0), (3, 180.0)),
    ("M8", "Cl", (4, 1.74), (3, 120.0), (2, 180.0)),
    ("M9", "C", (7, 1.43), (1, 118.0), (2, None)),
    ("M10", "C", (9, 1.51), (7, 108.0), (1, None)),
]


def place(a, b, c, bond, angle, dihedral):
    """The atom at distance bond from a, angle at a towards b, IUPAC dihedral (atom, a, b, c)."""
    bc = b - c
    ab = a - b
    n = np.cross(bc, ab)
    n /= np.linalg.norm(n)
    e = ab / np.linalg.norm(ab)
    m = np.cross(n, e)
    t, p = math.radians(angle), math.radians(dihedral)
    d = np.array([-bond * math.cos(t), bond * math.sin(t) * math.cos(p), bond * math.sin(t) * math.sin(p)])
    return a + d[0] * e + d[1] * m + d[2] * n


def dihedral(p0, p1, p2, p3):
    b0, b1, b2 = p0 - p1, p2 - p1, p3 - p2
    b1 = b1 / np.linalg.norm(b1)
    v = b0 - np.dot(b0, b1) * b1
    w = b2 - np.dot(b2, b1) * b1
    return math.degrees(math.atan2(np.dot(np.cross(b1, v), w), np.dot(v, w)))


def molecule(tau1, tau2):
    """(label, element, Cartesian position) of the atoms in the molecule's own frame."""
    free = {"M9": tau1, "M10": tau2}
    xyz = []
    for label, _, bond, angle, tors in ZMATRIX:
        if bond is None:
            p = np.zeros(3)
        elif angle is None:
            p = np.array([bond[1], 0.0, 0.0])
        elif tors is None:
            a, b = xyz[bond[0] - 1], xyz[angle[0] - 1]
            t = math.radians(angle[1])
            u = (b - a) / np.linalg.norm(b - a)
            # M2 lies on x: the third atom goes into the xy plane on the side of +y, where a
            # Z-matrix group puts it.
            p = a + bond[1] * (math.cos(t) * u + math.sin(t) * np.array([0.0, 1.0, 0.0]))
        else:
            value = free[label] if tors[1] is None else tors[1]
            p = place(xyz[bond[0] - 1], xyz[angle[0] - 1], xyz[tors[0] - 1], bond[1], angle[1], value)
        xyz.append(p)
    atoms = [(z[0], z[1], p) for z, p in zip(ZMATRIX, xyz)]
    assert abs(dihedral(xyz[1], xyz[0], xyz[6], xyz[8]) - tau1) < 1e-6
    assert abs(dihedral(xyz[0], xyz[6], xyz[8], xyz[9]) - tau2) < 1e-6
    return atoms


def crystal_atoms():
    """(label, element, fractional position) of the molecule in the crystal."""
    turn = rz(PHI) @ ry(THETA) @ rz(CHI)
    return [(l, e, np.array(ORIGIN) + (turn @ p) / np.array(CELL)) for l, e, p in molecule(TAU1, TAU2)]


def shortest_contact(atoms):
    """The shortest distance (angstrom) between atoms of different molecules of the crystal."""
    ops = list(gemmi.SpaceGroup(GROUP).operations())
    cell = np.array(CELL)
    best = 1e9
    for op in ops:
        same = op.triplet() == "x,y,z"
        for _, _, a in atoms:
            image = np.array(op.apply_to_xyz(list(a)))
            for _, _, b in atoms:
                d = image - b
                d -= np.round(d)
                for shift in np.ndindex(3, 3, 3):
                    t = np.array(shift) - 1
                    if same and not t.any():
                        continue
                    best = min(best, np.linalg.norm((d + t) * cell))
    return best


def clusters():
    atoms = crystal_atoms()
    ops = list(gemmi.SpaceGroup(GROUP).operations())
    s_max = math.sin(math.radians(TTMAX / 2)) / LAMBDA
    m = [int(2 * s_max * v) + 2 for v in CELL]
    h, k, l = (a.ravel() for a in np.meshgrid(*(np.arange(-n, n + 1) for n in m), indexing="ij"))
    q2 = (h / CELL[0]) ** 2 + (k / CELL[1]) ** 2 + (l / CELL[2]) ** 2
    keep = (q2 > 0) & (q2 <= (2 * s_max) ** 2)
    h, k, l, q2 = h[keep], k[keep], l[keep], q2[keep]
    f = np.zeros(h.shape, complex)
    for _, el, xyz in atoms:
        form = np.array([gemmi.Element(el).it92.calculate_sf(s) for s in q2 / 4])
        for op in ops:
            p = np.array(op.apply_to_xyz(list(xyz)))
            f += form * np.exp(2j * np.pi * (h * p[0] + k * p[1] + l * p[2]))
    sin_t = LAMBDA * np.sqrt(q2) / 2
    theta = np.arcsin(sin_t)
    intensity = SCALE * np.abs(f) ** 2 * np.exp(-BISO * q2 / 2)
    intensity *= (1 + CTHM * np.cos(2 * theta) ** 2) / (2 * sin_t ** 2 * np.cos(theta))
    # The unique reflections of mmm (h, k, l >= 0), each with the intensity of its whole form.
    forms = {}
    for hh, kk, ll, tt, i in zip(h, k, l, np.degrees(2 * theta), intensity):
        key = (abs(hh), abs(kk), abs(ll))
        t, s = forms.get(key, (tt, 0.0))
        forms[key] = (t, s + i)
    refl = sorted((t, key, i) for key, (t, i) in forms.items())
    groups = []
    for t, key, i in refl:
        if groups and t - groups[-1][-1][0] <= JOIN:
            groups[-1].append((t, key, i))
        else:
            groups.append([(t, key, i)])
    return atoms, groups


def write_xyz(folder):
    atoms = molecule(180.0, 180.0)
    lines = [str(len(atoms)), "4-chlorophenetole without hydrogens, extended conformation (angstrom)"]
    lines += ["%-2s %10.5f %10.5f %10.5f" % (e, *p) for _, e, p in atoms]
    open(os.path.join(folder, "tor_x.xyz"), "w").write("\n".join(lines) + "\n")
    block = [
        "! tor_x.xyz as a molecule block: each line El x y z as label species x y z N1 N2 N3 Biso Occ",
        "TITLE 4-chlorophenetole for a Z-matrix rigid group",
        "CELL %.3f %.3f %.3f 90.0 90.0 90.0" % CELL,
        "SPGR %s" % GROUP,
        "MOLE %d Phenetole C" % len(atoms),
    ]
    block += ["%-4s %-3s %10.5f %10.5f %10.5f 0 0 0 %.1f 1.0" % (l, e, *p, BISO) for l, e, p in atoms]
    open(os.path.join(folder, "tor_x.xtd"), "w").write("\n".join(block) + "\n")


def write_clusters(folder, groups):
    out = [
        "4-chlorophenetole: clusters of overlapped reflections calculated with gemmi",
        "! Clusters of overlapped reflections: the last reflection of a cluster carries its intensity",
        "(3i4,2f16.4,i5,4f8.4)",
        "!  Lambda  Itypdata  iPow ",
        "%10.5f    0    2" % LAMBDA,
        "!  cos2(2theta_monok)  K  muR",
        "%10.5f   0.00000   0.00000" % CTHM,
    ]
    for g in groups:
        for _, (h, k, l), _ in g[:-1]:
            out.append("%4d%4d%4d%16.4f%16.4f%5d" % (h, k, l, -1.0, 1.0, 1))
        total = sum(i for _, _, i in g)
        h, k, l = g[-1][1]
        out.append("%4d%4d%4d%16.4f%16.4f%5d" % (h, k, l, total, 0.02 * total + 1.0, 1))
    open(os.path.join(folder, "tor_x_cltr.int"), "w").write("\n".join(out) + "\n")


def main():
    folder = sys.argv[1]
    atoms, groups = clusters()
    write_xyz(folder)
    write_clusters(folder, groups)
    for label, el, xyz in atoms:
        print("%-4s %-2s %9.5f %9.5f %9.5f" % (label, el, *xyz))
    print("%d reflections in %d clusters; shortest contact %.2f A" % (
        sum(len(g) for g in groups), len(groups), shortest_contact(atoms)))


if __name__ == "__main__":
    main()
