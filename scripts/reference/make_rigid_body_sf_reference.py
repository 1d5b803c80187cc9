#!/usr/bin/python3
"""Neutron |F|^2 of the rigid-body test phase computed as free atoms by gemmi (Debian's
python3-gemmi), for the rigid-body structure-factor test to compare against.

    /usr/bin/python3 scripts/reference/make_rigid_body_sf_reference.py > tests/data/refinement_sfac/rigid_body_gemmi.txt

The phase is the one of tests/refinement/sfac/rigid_body_fixture.h (P -1, triclinic cell): a free
atom with betas, a standard group, a TLS group keeping its centre of mass, a satellite of each
(one with two reference atoms) and a Z-matrix group. Every group atom is placed here with numpy
from the group's parameters, independently of the program:

- group atoms at X0 + O Rz(PHI) Ry(THETA) Rz(CHI) u, u from the internal coordinates by their
  kind (spherical r, theta, phi; Cartesian; cylindrical rho, phi, z), in the cell frame with x
  along a (gemmi's orthogonalisation);
- a satellite starts at its first reference atom; with one reference atom it takes its reference
  group's THETA and PHI, with two the polar angles of the vector from the second to the first;
- the Z-matrix group from its distances, bond angles and torsions (atom 1 at the origin, atom 2
  on +x, atom 3 in the xy plane with y > 0; a torsion is the IUPAC dihedral with its sign
  reversed, 0 for cis), turned by Rz(PHI) Ry(THETA) Rz(CHI) and put at X0;
- TLS atoms get U = T + A L A^T + A S + S^T A^T (A the antisymmetric matrix of the offset r from
  the group's centre of mass, weights C 12.01, N 14.01, O 16.0), S22 = -(S11 + S33), to which the
  isotropic B / (8 pi^2) is added; the free atom's betas become U* = beta / (2 pi^2).

gemmi takes anisotropic U in the CIF convention, U_ij = U*_ij / (a*_i a*_j). Output: "b" lines
(element, coherent length, gemmi's neutron92 table), "site" lines (label, fractional x, y, z as
placed here) and "f2" lines (h, k, l, |F|^2).
"""

import math

import gemmi
import numpy as np

CELL = (7.1, 8.3, 9.2, 82.0, 97.0, 104.0)

# label, type, kind, positions 1..16 (as in the test fixture; angles in radians).
ROWS = [
    ("O", "O", 0, [0.11, 0.23, 0.37, 0.8, 0.9, 2, 0, 0, 0, 0, 0, 0.004, 0.003, 0.002, 0.0005, -0.0003]),
    ("C1", "C", 0, [0, 0, 0, 0.6, 1, 1, 0.4, 1.1, 0.5, 0.7, 0.2, 0.3, 0.4, 0.2, 0.3, 0]),
    ("C2", "C", 0, [0, 0, 0, 0.7, 1, 0, 0, 0, 1.45, 1.2, 0.5, 0, 0, 0, 0, 0]),
    ("C3", "C", 1, [0, 0, 0, 0.7, 0.8, 0, 0, 0, 0.4, -1.1, 0.6, 0, 0, 0, 0, 0]),
    ("C4", "C", 2, [0, 0, 0, 0.9, 1, 0, 0, 0, 1.3, 2.2, -0.7, 0, 0, 0, 0, 0]),
    ("N1", "N", 0, [0, 0, 0, 0.5, 1, 5.01, 1.3, -0.6, 0.4, 0.3, 0.9, 0.7, 0.1, 0.6, -0.4, 0]),
    ("N2", "N", 1, [0, 0, 0, 0.5, 1, 0, 0, 0, 1.1, 0.3, -0.5, 0, 0, 0, 0, 0]),
    ("N3", "N", 0, [0, 0, 0, 0.6, 1, 0, 0, 0, 1.5, 2.0, 1.7, 0, 0, 0, 0, 0]),
    ("S1", "O", 0, [0, 0, 0, 0.8, 1, 2.01, 0, 0, 1.25, 0.9, 0.4, 0, 0, 0, 0.7, 3]),
    ("S2", "C", 0, [0, 0, 0, 0.8, 1, 0, 0, 0, 1.6, 2.1, -1.2, 0, 0, 0, 0, 0]),
    ("P1", "C", 0, [0, 0, 0, 0.7, 1, 2.02, 0, 0, 1.2, 1.0, 0.8, 0, 0, 0, -0.3, 7.08]),
    ("P2", "O", 2, [0, 0, 0, 0.7, 1, 0, 0, 0, 1.1, 0.6, 0.9, 0, 0, 0, 0, 0]),
    ("Z1", "C", 0, [0, 0, 0, 0.6, 1, 4, 0.9, 0.2, 0, 0, 0, 0.15, 0.8, 0.45, 1.2, 0]),
    ("Z2", "C", 0, [0, 0, 0, 0.6, 1, 1, 0, 0, 1.5, 0, 0, 0, 0, 0, 0, 0]),
    ("Z3", "N", 0, [0, 0, 0, 0.6, 1, 1, 2, 0, 1.4, 1.92, 0, 0, 0, 0, 0, 0]),
    ("Z4", "O", 0, [0, 0, 0, 0.6, 1, 3, 1, 2, 1.3, 1.83, 1.05, 0, 0, 0, 0, 0]),
]
TLS = [0.012, 0.015, 0.010, 0.002, -0.001, 0.0015, 0.0020, 0.0030, 0.0025, 0.0004, -0.0002, 0.0003,
       0.0011, 0.0, -0.0007, 0.0004, -0.0003, 0.0002, 0.0005, -0.0006, 0.0001]
WEIGHT = {"C": 12.01, "N": 14.01, "O": 16.0}
HKL = [(1, 2, -1), (-2, 1, 3), (3, -1, 2), (0, 0, 2), (2, 2, 0), (1, -3, 1), (4, 1, -2), (-1, 4, 3),
       (5, 0, 1), (2, -2, -4), (0, 5, -1), (3, 3, 3)]


def rz(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def ry(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def local(kind, q):
    if kind == 1:
        return np.array(q)
    if kind == 2:
        return np.array([q[0] * math.cos(q[1]), q[0] * math.sin(q[1]), q[2]])
    r, t, f = q
    return np.array([r * math.sin(t) * math.cos(f), r * math.sin(t) * math.sin(f), r * math.cos(t)])


def polar(d):
    r = np.linalg.norm(d)
    return math.acos(d[2] / r), math.atan2(d[1], d[0])


def iupac_dihedral(p0, p1, p2, p3):
    b0, b1, b2 = p0 - p1, p2 - p1, p3 - p2
    b1 = b1 / np.linalg.norm(b1)
    v = b0 - np.dot(b0, b1) * b1
    w = b2 - np.dot(b2, b1) * b1
    return math.degrees(math.atan2(np.dot(np.cross(b1, v), w), np.dot(v, w)))


def place(d, angle, torsion, a, b, c):
    """The atom bonded to a at d, angle at a towards b, IUPAC dihedral -torsion about a-b towards c."""
    tau = math.radians(-torsion)
    bc = a - b
    bc /= np.linalg.norm(bc)
    n = np.cross(b - c, bc)
    n /= np.linalg.norm(n)
    m = np.cross(n, bc)
    th = math.radians(angle)
    local_d = np.array([-d * math.cos(th), d * math.sin(th) * math.cos(tau), d * math.sin(th) * math.sin(tau)])
    x = a + local_d[0] * bc + local_d[1] * m + local_d[2] * n
    got = iupac_dihedral(x, a, b, c)
    assert abs(((got + torsion + 180.0) % 360.0) - 180.0) < 1e-6, (got, torsion)
    return x


def main():
    cell = gemmi.UnitCell(*CELL)
    M = np.array(cell.orth.mat.tolist())
    O = np.array(cell.frac.mat.tolist())
    rec = cell.reciprocal()
    ast = np.array([rec.a, rec.b, rec.c])
    n = len(ROWS)
    frac = [None] * n
    gc = [None] * n     # offset from the group origin (Cartesian)
    ucart = [None] * n  # U of TLS atoms
    groups = []         # (first atom, members)
    for i, (label, _, _, p) in enumerate(ROWS):
        digits = "".join(ch for ch in label if ch.isdigit())
        if not digits:
            frac[i] = np.array(p[0:3])
        elif int(digits) == 1:
            groups.append([i])
        else:
            groups[-1].append(i)
    angles = {}
    for g, members in enumerate(groups, start=1):
        first = ROWS[members[0]][3]
        option, code = int(round(first[5])), int(round(100 * (first[5] - round(first[5]))))
        theta, phi, chi = first[6], first[7], first[14]
        if option == 2:
            ref_group = code
            r1 = int(round(first[15]))
            r2 = int(round(100 * (first[15] - r1)))
            origin = frac[r1 - 1]
            if r2 == 0:
                theta, phi = angles[ref_group]
            else:
                theta, phi = polar(M @ (frac[r1 - 1] - frac[r2 - 1]))
        else:
            origin = np.array(first[11:14])
        angles[g] = (theta, phi)
        R = rz(phi) @ ry(theta) @ rz(chi)
        if option == 4:
            x = {}
            for k, a in enumerate(members, start=1):
                q = ROWS[a][3]
                if k == 1:
                    x[1] = np.zeros(3)
                elif k == 2:
                    x[2] = np.array([q[8], 0.0, 0.0])
                elif k == 3:
                    d, ang = q[8], math.degrees(q[9])
                    if int(q[5]) == 1:
                        x[3] = np.array([d * math.cos(math.radians(ang)), d * math.sin(math.radians(ang)), 0.0])
                    else:
                        x[3] = np.array([x[2][0] - d * math.cos(math.radians(ang)), d * math.sin(math.radians(ang)), 0.0])
                else:
                    n1, n2, n3 = int(q[5]), int(q[6]), int(q[7])
                    x[k] = place(q[8], math.degrees(q[9]), math.degrees(q[10]), x[n1], x[n2], x[n3])
            for k, a in enumerate(members, start=1):
                gc[a] = R @ x[k]
                frac[a] = O @ gc[a] + origin
            continue
        for a in members:
            gc[a] = R @ local(ROWS[a][2], ROWS[a][3][8:11])
            frac[a] = O @ gc[a] + origin
        if option == 2:
            ref_atom = int(round(first[15])) - 1
            for a in members:
                gc[a] = gc[a] + gc[ref_atom]  # offset in the reference group's frame
    # The TLS group (group 2) and its satellite (group 4): centre of mass of all their atoms.
    tls_atoms = groups[1] + groups[3]
    mass = sum(WEIGHT[ROWS[a][1]] for a in tls_atoms)
    centre = sum(WEIGHT[ROWS[a][1]] * gc[a] for a in tls_atoms) / mass
    T = np.array([[TLS[0], TLS[3], TLS[4]], [TLS[3], TLS[1], TLS[5]], [TLS[4], TLS[5], TLS[2]]])
    L = np.array([[TLS[6], TLS[9], TLS[10]], [TLS[9], TLS[7], TLS[11]], [TLS[10], TLS[11], TLS[8]]])
    s11, s33 = TLS[12], TLS[14]
    S = np.array([[s11, TLS[15], TLS[16]], [TLS[18], -(s11 + s33), TLS[17]], [TLS[19], TLS[20], s33]])
    for a in tls_atoms:
        x, y, z = gc[a] - centre
        A = np.array([[0, z, -y], [-z, 0, x], [y, -x, 0]])
        ucart[a] = T + A @ L @ A.T + A @ S + S.T @ A.T

    st = gemmi.SmallStructure()
    st.cell = cell
    st.spacegroup_hm = "P -1"
    for i, (label, typ, _, p) in enumerate(ROWS):
        s = gemmi.SmallStructure.Site()
        s.label = label
        s.type_symbol = typ
        s.element = gemmi.Element(typ)
        s.fract = gemmi.Fractional(*frac[i])
        s.occ = p[4]
        uiso = p[3] / (8 * math.pi ** 2)
        ustar = None
        if i == 0:
            b = list(p[12:16]) + [0.0, 0.0]  # positions 13-18
            beta = np.array([[b[0], b[3], b[4]], [b[3], b[1], b[5]], [b[4], b[5], b[2]]])
            ustar = beta / (2 * math.pi ** 2) + uiso * (O @ O.T)
        elif ucart[i] is not None:
            ustar = O @ (ucart[i] + uiso * np.eye(3)) @ O.T
        if ustar is None:
            s.u_iso = uiso
        else:
            u = ustar / np.outer(ast, ast)
            s.u_iso = 0.0
            s.aniso = gemmi.SMat33d(u[0, 0], u[1, 1], u[2, 2], u[0, 1], u[0, 2], u[1, 2])
        st.add_site(s)
    st.setup_cell_images()
    calc = gemmi.StructureFactorCalculatorN(st.cell)  # the cell with its symmetry images
    print("# Neutron |F|^2 of the rigid-body test phase as free atoms, by gemmi %s" % gemmi.__version__)
    print("# (scripts/reference/make_rigid_body_sf_reference.py).")
    for el in ("C", "N", "O"):
        print("b %s %.6f" % (el, gemmi.Element(el).neutron92.get_coefs()[0]))
    for i, (label, _, _, _) in enumerate(ROWS):
        print("site %s %.8f %.8f %.8f" % (label, *frac[i]))
    for h in HKL:
        f = calc.calculate_sf_from_small_structure(st, h)
        print("f2 %d %d %d %.8g" % (h[0], h[1], h[2], abs(f) ** 2))


if __name__ == "__main__":
    main()
