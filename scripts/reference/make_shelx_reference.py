#!/usr/bin/python3
"""Reference U_eq and beta values of the anisotropic atoms of the SHELX test files.

Regenerate with:
  /usr/bin/python3 scripts/reference/make_shelx_reference.py > tests/data/structures/shelx_reference.txt

Independent of the library: the cell's reciprocal lengths come from numpy's inverse of the
metric tensor, U_eq is one third of the trace of the Cartesian U tensor (Fischer and Tillmanns,
Acta Cryst. C44 (1988) 775) and beta_ij = 2 pi^2 a*_i a*_j U_ij.
"""
import os
import numpy as np

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "structures")
FILES = ["disordered_p21c.res", "quartz_p3221.ins"]


def logical_lines(path):
    out, cur = [], ""
    for raw in open(path):
        line = raw.split("!")[0].rstrip()
        cur = (cur + " " + line) if cur else line
        if cur.endswith("="):
            cur = cur[:-1]
            continue
        out.append(cur)
        cur = ""
    return out


def cell_of(lines):
    for l in lines:
        w = l.split()
        if w and w[0].upper() == "CELL":
            return [float(x) for x in w[2:8]]


def orthogonal(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    g = np.array([[a * a, a * b * np.cos(ga), a * c * np.cos(be)],
                  [a * b * np.cos(ga), b * b, b * c * np.cos(al)],
                  [a * c * np.cos(be), b * c * np.cos(al), c * c]])
    gr = np.linalg.inv(g)
    rec = np.sqrt(np.diag(gr))
    # Any Cartesian basis whose metric is g: the Cholesky factor of g, basis vectors as columns.
    basis = np.linalg.cholesky(g).T
    return basis, rec


def decode(u):
    # A fixed value is written as 10 + the value.
    return u - 10.0 if u > 10.0 else u


print("# file label U_eq beta11 beta22 beta33 beta12 beta13 beta23")
for name in FILES:
    lines = logical_lines(os.path.join(HERE, name))
    basis, rec = orthogonal(*cell_of(lines))
    for l in lines:
        w = l.split()
        if len(w) != 12:
            continue
        try:
            v = [float(x) for x in w[1:]]
        except ValueError:
            continue
        u11, u22, u33, u23, u13, u12 = [decode(x) for x in v[5:11]]
        u = np.array([[u11, u12, u13], [u12, u22, u23], [u13, u23, u33]])
        n = np.diag(rec)
        ucart = basis @ n @ u @ n @ basis.T
        ueq = np.trace(ucart) / 3.0
        beta = 2.0 * np.pi ** 2 * np.outer(rec, rec) * u
        b = [beta[0, 0], beta[1, 1], beta[2, 2], beta[0, 1], beta[0, 2], beta[1, 2]]
        print(name, w[0][:4], "%.9e" % ueq, " ".join("%.9e" % x for x in b))
