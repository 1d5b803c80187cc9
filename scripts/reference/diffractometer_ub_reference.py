#!/usr/bin/python3
"""Reference orientation matrices for the diffractometer-geometry tests, computed with numpy.

B is the upper-triangular Cholesky factor of the reciprocal metric (B^T B = G*), built from the
direct basis without any Busing-Levy formula. U is the proper rotation taking B h1 and B h2 onto
the measured phi-axis vectors u1, u2 (least-squares fit by singular-value decomposition of the
two unit triples). The measured vectors are those of two reflections in the horizontal plane
(chi = phi = 0): the laboratory vector (2 sin(theta)/lambda)(cos theta, -sin theta, 0) turned
back by omega about z, with omega1 = omega2 + theta1 - theta2 + angle(h1, h2).

Writes tests/data/diffractometer/ub_reference.txt: one case per line,
a b c alpha beta gamma lambda h1(3) h2(3) omega2, then B (9, by rows) and UB (9, by rows).
"""
import os
import numpy as np

CASES = [
    # cell, lambda, h1, h2, omega2
    ((5.43, 5.43, 5.43, 90, 90, 90), 1.2, (1, 1, 1), (2, 0, 0), 23.0),
    ((5.43, 5.43, 5.43, 90, 90, 90), 0.9, (0, 0, 4), (2, 2, 0), -41.5),
    ((7.1, 8.3, 9.7, 90, 104.5, 90), 1.54, (1, 0, 1), (0, 2, 1), 12.0),
    ((7.1, 8.3, 9.7, 90, 104.5, 90), 1.0, (-2, 1, 3), (1, -1, 2), 150.0),
    ((5.1, 6.2, 7.3, 81.5, 97.2, 103.4), 1.3, (1, 2, -1), (2, 0, 1), -170.0),
    ((5.1, 6.2, 7.3, 81.5, 97.2, 103.4), 0.7, (3, -1, 2), (-1, 4, 0), 64.25),
    ((4.76, 4.76, 12.99, 90, 90, 120), 1.1, (1, 0, 4), (1, 1, 0), 5.0),
]


def direct_basis(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    ax = np.array([a, 0.0, 0.0])
    bx = np.array([b * np.cos(ga), b * np.sin(ga), 0.0])
    cx = c * np.cos(be)
    cy = c * (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)
    cz = np.sqrt(c * c - cx * cx - cy * cy)
    return np.array([ax, bx, [cx, cy, cz]]).T  # columns a, b, c


def b_matrix(cell):
    basis = direct_basis(*cell)
    gstar = np.linalg.inv(basis.T @ basis)
    low = np.linalg.cholesky(gstar)  # gstar = L L^T; B = L^T is upper triangular
    return low.T


def phi_vector(d, theta, omega):
    t, w = np.radians(theta), np.radians(omega)
    lab = d * np.array([np.cos(t), -np.sin(t), 0.0])
    om = np.array([[np.cos(w), np.sin(w), 0], [-np.sin(w), np.cos(w), 0], [0, 0, 1]])
    return om.T @ lab


def triple(p, q):
    e1 = p / np.linalg.norm(p)
    e3 = np.cross(e1, q)
    e3 /= np.linalg.norm(e3)
    return np.array([e1, np.cross(e3, e1), e3]).T


def main():
    rows = []
    for cell, lam, h1, h2, omega2 in CASES:
        b = b_matrix(cell)
        h1a, h2a = np.array(h1, float), np.array(h2, float)
        c1, c2 = b @ h1a, b @ h2a
        d1, d2 = np.linalg.norm(c1), np.linalg.norm(c2)
        th1, th2 = np.degrees(np.arcsin(0.5 * lam * d1)), np.degrees(np.arcsin(0.5 * lam * d2))
        ang = np.degrees(np.arccos(np.dot(c1, c2) / (d1 * d2)))
        u1 = phi_vector(d1, th1, omega2 + th1 - th2 + ang)
        u2 = phi_vector(d2, th2, omega2)
        # Proper rotation fitting the two triples (Kabsch on the unit frames).
        src, dst = triple(c1, c2), triple(u1, u2)
        uu, _, vt = np.linalg.svd(dst @ src.T)
        rot = uu @ np.diag([1, 1, np.linalg.det(uu @ vt)]) @ vt
        ub = rot @ b
        assert np.allclose(ub @ h1a, u1, atol=1e-9) and np.allclose(ub @ h2a, u2, atol=1e-9)
        vals = list(cell) + [lam] + list(h1) + list(h2) + [omega2] + list(b.ravel()) + list(ub.ravel())
        rows.append(" ".join(f"{v:.10g}" for v in vals))
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "tests", "data", "diffractometer", "ub_reference.txt")
    with open(out, "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
