#!/usr/bin/python3
"""Distances, bond angles and dihedral angles of a molecule from its Cartesian coordinates.

Reads rows "x y z n1 n2 n3" (one atom each, partners counted from 1, 0 for none) from the file
named by the first argument and prints, per atom, the distance to n1, the angle at n1 towards
n2 and the IUPAC dihedral angle of (atom, n1, n2, n3) in degrees, computed with numpy; a value
without its partners is printed as 0.
"""
import sys

import numpy as np


def main(path):
    rows = [line.split() for line in open(path) if line.strip()]
    xyz = np.array([[float(v) for v in r[:3]] for r in rows])
    conn = [[int(v) for v in r[3:6]] for r in rows]
    for i, (n1, n2, n3) in enumerate(conn):
        d = a = t = 0.0
        if n1:
            d = np.linalg.norm(xyz[i] - xyz[n1 - 1])
        if n1 and n2:
            u = xyz[i] - xyz[n1 - 1]
            v = xyz[n2 - 1] - xyz[n1 - 1]
            a = np.degrees(np.arccos(np.dot(u, v) / (np.linalg.norm(u) * np.linalg.norm(v))))
        if n1 and n2 and n3:
            p0, p1, p2, p3 = xyz[i], xyz[n1 - 1], xyz[n2 - 1], xyz[n3 - 1]
            b0, b1, b2 = p0 - p1, p2 - p1, p3 - p2
            b1n = b1 / np.linalg.norm(b1)
            v = b0 - np.dot(b0, b1n) * b1n
            w = b2 - np.dot(b2, b1n) * b1n
            t = np.degrees(np.arctan2(np.dot(np.cross(b1n, v), w), np.dot(v, w)))
        print(f"{d:.8f} {a:.8f} {t:.8f}")


if __name__ == "__main__":
    main(sys.argv[1])
