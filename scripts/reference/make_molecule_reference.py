#!/usr/bin/python3
"""Reference table of real molecules placed in crystal cells, for the molecule conversions.

Writes tests/data/molecules/molecules.txt:
    /usr/bin/python3 scripts/reference/make_molecule_reference.py > tests/data/molecules/molecules.txt

Each molecule is built in double precision (numpy) from experimental bond lengths and angles
(gas-phase or crystal values of the usual compilations: CRC Handbook of Chemistry and Physics,
"Bond lengths and angles in gas-phase molecules"; F. H. Allen et al., J. Chem. Soc. Perkin
Trans. 2 (1987) S1), placed in a cell by a fractional centre and an orientation matrix
M = Rz(phi) Ry(theta) Rz(chi) (Euler angles alpha, beta, gamma mean phi = alpha + 90,
theta = beta, chi = gamma - 90), and written with its molecular Cartesian coordinates x and
fractional coordinates f = C^-1 (M x) + centre. C is the crystal-to-Cartesian matrix with z
along c and y in the bc-plane. Bonds, bond angles and IUPAC dihedral angles of the bonded
chains follow, with the formula weight from gemmi's element table.

Lines:  molecule NAME N / cell a b c alpha beta gamma / place cx cy cz KIND a1 a2 a3 /
        atom LABEL SPECIES x y z fx fy fz / bond A B d / angle A B C deg /
        torsion A B C D deg / weight W / end
"""
import math

import gemmi
import numpy as np


def rz(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def ry(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def orientation(kind, a1, a2, a3):
    if kind == "E":
        a1, a3 = a1 + 90.0, a3 - 90.0
    r = math.radians
    return rz(r(a1)) @ ry(r(a2)) @ rz(r(a3))


def cr_orth(a, b, c, al, be, ga):
    ca, cb, cg = (math.cos(math.radians(t)) for t in (al, be, ga))
    sa, sb = math.sin(math.radians(al)), math.sin(math.radians(be))
    cgs = (ca * cb - cg) / (sa * sb)
    return np.array([[a * sb * math.sqrt(1 - cgs * cgs), 0, 0],
                     [-a * sb * cgs, b * sa, 0],
                     [a * cb, b * ca, c]])


def place(positions, refs, d, angle, torsion):
    """Position at distance d from refs[0], angle at refs[0] towards refs[1], IUPAC dihedral
    (atom, refs[0], refs[1], refs[2]) = torsion, built with numpy in double precision."""
    a, b, c = (positions[k] for k in refs)
    bc = a - b
    bc /= np.linalg.norm(bc)
    n = np.cross(b - c, bc)
    n /= np.linalg.norm(n)
    m = np.cross(n, bc)
    t, p = math.radians(angle), math.radians(torsion)
    local = np.array([-d * math.cos(t), d * math.sin(t) * math.cos(p), d * math.sin(t) * math.sin(p)])
    return a + local[0] * bc + local[1] * m + local[2] * n


def from_internal(recipe):
    """recipe: list of (label, species, [(ref, d), (ref, angle), (ref, torsion)]) with refs by label."""
    labels, species, pos = [], [], []
    for label, sp, internal in recipe:
        if not internal:
            x = np.zeros(3)
        elif len(internal) == 1:
            (r1, d), = internal
            x = pos[labels.index(r1)] + np.array([d, 0, 0])
        elif len(internal) == 2:
            (r1, d), (r2, ang) = internal
            a, b = pos[labels.index(r1)], pos[labels.index(r2)]
            u = (b - a) / np.linalg.norm(b - a)
            perp = np.array([-u[1], u[0], 0.0])
            if np.linalg.norm(perp) < 1e-9:
                perp = np.array([0.0, 1.0, 0.0])
            perp /= np.linalg.norm(perp)
            t = math.radians(ang)
            x = a + d * (math.cos(t) * u + math.sin(t) * perp)
        else:
            (r1, d), (r2, ang), (r3, tor) = internal
            x = place(pos, [labels.index(r1), labels.index(r2), labels.index(r3)], d, ang, tor)
        labels.append(label)
        species.append(sp)
        pos.append(np.array(x, dtype=float))
    return labels, species, np.array(pos)


def from_cartesian(rows):
    return [r[0] for r in rows], [r[1] for r in rows], np.array([r[2:] for r in rows], dtype=float)


TETRA = 109.4712206


def molecules():
    out = []
    # Water, gas phase: O-H 0.9572, H-O-H 104.52.
    out.append(("water", from_internal([("O1", "O", []), ("H1", "H", [("O1", 0.9572)]),
                                        ("H2", "H", [("O1", 0.9572), ("H1", 104.52)])]),
                (4.497, 4.497, 7.322, 90, 90, 120), (0.333, 0.667, 0.0625), ("P", 20.0, 35.0, -50.0)))
    # Ammonia: N-H 1.012, H-N-H 106.7.
    hnh = 106.7
    # Dihedral between two N-H bonds about the third for a pyramid with equal angles.
    c = math.cos(math.radians(hnh))
    tor = math.degrees(math.acos((c - c * c) / (1 - c * c)))
    out.append(("ammonia", from_internal([("N1", "N", []), ("H1", "H", [("N1", 1.012)]),
                                          ("H2", "H", [("N1", 1.012), ("H1", hnh)]),
                                          ("H3", "H", [("N1", 1.012), ("H1", hnh), ("H2", tor)])]),
                (5.084, 5.084, 5.084, 90, 90, 90), (0.21, 0.21, 0.21), ("E", 10.0, 54.7356, 45.0)))
    # Methane: C-H 1.087, tetrahedral.
    out.append(("methane", from_internal([("C1", "C", []), ("H1", "H", [("C1", 1.087)]),
                                          ("H2", "H", [("C1", 1.087), ("H1", TETRA)]),
                                          ("H3", "H", [("C1", 1.087), ("H1", TETRA), ("H2", 120.0)]),
                                          ("H4", "H", [("C1", 1.087), ("H1", TETRA), ("H2", -120.0)])]),
                (5.88, 5.88, 5.88, 90, 90, 90), (0.0, 0.5, 0.5), ("P", -75.0, 100.0, 160.0)))
    # Carbon dioxide, linear: C=O 1.162 (cubic Pa-3 cell, a = 5.624).
    out.append(("carbon_dioxide", from_cartesian([("O1", "O", -1.162, 0, 0), ("C1", "C", 0, 0, 0),
                                                  ("O2", "O", 1.162, 0, 0)]),
                (5.624, 5.624, 5.624, 90, 90, 90), (0.0, 0.0, 0.0), ("P", 45.0, 54.7356, 0.0)))
    # Benzene: C-C 1.397, C-H 1.084, planar hexagon (orthorhombic Pbca cell).
    rows = []
    for k in range(6):
        t = math.radians(60.0 * k)
        rows.append((f"C{k + 1}", "C", 1.397 * math.cos(t), 1.397 * math.sin(t), 0.0))
    for k in range(6):
        t = math.radians(60.0 * k)
        rows.append((f"H{k + 1}", "H", 2.481 * math.cos(t), 2.481 * math.sin(t), 0.0))
    out.append(("benzene", from_cartesian(rows), (7.39, 9.42, 6.81, 90, 90, 90), (0.5, 0.5, 0.5),
                ("E", 30.0, 65.0, -115.0)))
    # Ethanol, anti: C-C 1.512, C-O 1.431, O-H 0.971, C-H 1.09, C-C-O 107.8, C-O-H 108.5.
    out.append(("ethanol", from_internal([
        ("C1", "C", []), ("C2", "C", [("C1", 1.512)]),
        ("O1", "O", [("C2", 1.431), ("C1", 107.8)]),
        ("H1", "H", [("O1", 0.971), ("C2", 108.5), ("C1", 180.0)]),
        ("H2", "H", [("C2", 1.09), ("C1", 110.0), ("O1", 120.0)]),
        ("H3", "H", [("C2", 1.09), ("C1", 110.0), ("O1", -120.0)]),
        ("H4", "H", [("C1", 1.09), ("C2", 110.5), ("O1", 180.0)]),
        ("H5", "H", [("C1", 1.09), ("C2", 110.5), ("O1", 60.0)]),
        ("H6", "H", [("C1", 1.09), ("C2", 110.5), ("O1", -60.0)])]),
        (5.377, 6.882, 7.537, 90, 102.2, 90), (0.31, 0.27, 0.42), ("P", 130.0, 70.0, 25.0)))
    # Urea, planar (crystal): C=O 1.260, C-N 1.340, N-H 1.00, O-C-N 121.6, C-N-H 120.
    out.append(("urea", from_internal([
        ("C1", "C", []), ("O1", "O", [("C1", 1.260)]),
        ("N1", "N", [("C1", 1.340), ("O1", 121.6)]),
        ("N2", "N", [("C1", 1.340), ("O1", 121.6), ("N1", 180.0)]),
        ("H1", "H", [("N1", 1.00), ("C1", 120.0), ("O1", 0.0)]),
        ("H2", "H", [("N1", 1.00), ("C1", 120.0), ("O1", 180.0)]),
        ("H3", "H", [("N2", 1.00), ("C1", 120.0), ("O1", 0.0)]),
        ("H4", "H", [("N2", 1.00), ("C1", 120.0), ("O1", 180.0)])]),
        (5.565, 5.565, 4.684, 90, 90, 90), (0.0, 0.5, 0.3274), ("P", 45.0, 90.0, 90.0)))
    # n-Butane, planar zig-zag (anti): C-C 1.531, C-C-C 112.4, C-H 1.094.
    recipe = [("C1", "C", []), ("C2", "C", [("C1", 1.531)]),
            ("C3", "C", [("C2", 1.531), ("C1", 112.4)]),
            ("C4", "C", [("C3", 1.531), ("C2", 112.4), ("C1", 180.0)])]
    for j, (at, nb, fa, tors) in enumerate([("C1", "C2", "C3", (60.0, 180.0, -60.0)),
                                            ("C2", "C3", "C4", (120.0, -120.0)),
                                            ("C3", "C2", "C1", (120.0, -120.0)),
                                            ("C4", "C3", "C2", (60.0, 180.0, -60.0))]):
        for t in tors:
            recipe.append((f"H{len(recipe) - 3}", "H", [(at, 1.094), (nb, 110.7), (fa, t)]))
    out.append(("butane", from_internal(recipe), (4.17, 4.57, 5.41, 85.5, 82.1, 77.3), (0.52, 0.48, 0.61),
                ("E", -40.0, 120.0, 200.0)))
    # Bromochlorofluoromethane (chiral): C-F 1.35, C-Cl 1.76, C-Br 1.93, C-H 1.09.
    out.append(("bromochlorofluoromethane", from_internal([
        ("C1", "C", []), ("F1", "F", [("C1", 1.35)]),
        ("CL1", "Cl", [("C1", 1.76), ("F1", 109.0)]),
        ("BR1", "Br", [("C1", 1.93), ("F1", 108.5), ("CL1", 121.0)]),
        ("H1", "H", [("C1", 1.09), ("F1", 109.5), ("CL1", -119.0)])]),
        (6.12, 7.03, 8.45, 90, 96.4, 90), (0.123, 0.456, 0.789), ("P", 200.0, 33.0, -80.0)))
    # Ferrocene, eclipsed: Fe-C 2.064, C-C 1.440, C-H 1.10 (monoclinic cell).
    rows = [("FE1", "Fe", 0.0, 0.0, 0.0)]
    r = 1.440 / (2 * math.sin(math.radians(36.0)))
    h = math.sqrt(2.064 ** 2 - r * r)
    for ring, z in (("A", h), ("B", -h)):
        for k in range(5):
            t = math.radians(72.0 * k)
            rows.append((f"C{ring}{k + 1}", "C", r * math.cos(t), r * math.sin(t), z))
    for ring, z in (("A", h), ("B", -h)):
        for k in range(5):
            t = math.radians(72.0 * k)
            rows.append((f"H{ring}{k + 1}", "H", (r + 1.10) * math.cos(t), (r + 1.10) * math.sin(t), z))
    out.append(("ferrocene", from_cartesian(rows), (10.44, 7.60, 5.95, 90, 121.1, 90), (0.0, 0.0, 0.0),
                ("P", 15.0, 40.0, 70.0)))
    return out


COVALENT = {"H": 0.31, "C": 0.76, "N": 0.71, "O": 0.66, "F": 0.57, "Cl": 1.02, "Br": 1.20, "Fe": 1.32}


def dihedral(p0, p1, p2, p3):
    b0, b1, b2 = p0 - p1, p2 - p1, p3 - p2
    b1n = b1 / np.linalg.norm(b1)
    v = b0 - np.dot(b0, b1n) * b1n
    w = b2 - np.dot(b2, b1n) * b1n
    return math.degrees(math.atan2(np.dot(np.cross(b1n, v), w), np.dot(v, w)))


def angle(p0, p1, p2):
    u, v = p0 - p1, p2 - p1
    return math.degrees(math.acos(np.clip(np.dot(u, v) / np.linalg.norm(u) / np.linalg.norm(v), -1, 1)))


def main():
    print("# Generated by scripts/reference/make_molecule_reference.py; regenerate with")
    print("#   /usr/bin/python3 scripts/reference/make_molecule_reference.py > tests/data/molecules/molecules.txt")
    print("# Experimental molecular geometries placed in crystal cells (numpy, double precision);")
    print("# formula weights from gemmi's element table.")
    for name, (labels, species, x), cell, centre, (kind, a1, a2, a3) in molecules():
        m = orientation(kind, a1, a2, a3)
        c = cr_orth(*cell)
        f = (np.linalg.inv(c) @ (m @ x.T)).T + np.array(centre)
        n = len(labels)
        print(f"molecule {name} {n}")
        print("cell " + " ".join(f"{v:.4f}" for v in cell))
        print("place " + " ".join(f"{v:.6f}" for v in centre) + f" {kind} {a1:.4f} {a2:.4f} {a3:.4f}")
        for i in range(n):
            print(f"atom {labels[i]} {species[i]} " + " ".join(f"{v:.8f}" for v in x[i]) + " " +
                  " ".join(f"{v:.9f}" for v in f[i]))
        bonded = [[j for j in range(n) if j != i and np.linalg.norm(x[i] - x[j]) <
                   1.2 * (COVALENT[species[i]] + COVALENT[species[j]])] for i in range(n)]
        for i in range(n):
            for j in bonded[i]:
                if j > i:
                    print(f"bond {labels[i]} {labels[j]} {np.linalg.norm(x[i] - x[j]):.8f}")
        for j in range(n):
            for i in bonded[j]:
                for k in bonded[j]:
                    if i < k:
                        print(f"angle {labels[i]} {labels[j]} {labels[k]} {angle(x[i], x[j], x[k]):.6f}")
        for j in range(n):
            for k in bonded[j]:
                if k <= j:
                    continue
                for i in bonded[j]:
                    for l in bonded[k]:
                        if len({i, j, k, l}) < 4:
                            continue
                        if min(angle(x[i], x[j], x[k]), angle(x[j], x[k], x[l])) < 1.0 or \
                           max(angle(x[i], x[j], x[k]), angle(x[j], x[k], x[l])) > 179.0:
                            continue
                        print(f"torsion {labels[i]} {labels[j]} {labels[k]} {labels[l]} "
                              f"{dihedral(x[i], x[j], x[k], x[l]):.6f}")
        weight = sum(gemmi.Element(s).weight for s in species)
        print(f"weight {weight:.5f}")
        print("end")


if __name__ == "__main__":
    main()
