#!/usr/bin/python3
"""Orders of the little co-groups of k, from spglib's space-group operations, for the tests of
the database of physically irreducible representations (make_pir_data).

For each group listed below (its first Hall setting in spglib: the standard setting, hexagonal
axes for the rhombohedral groups) and each k with coordinates 0, 1/2, 1 (also 1/3, 2/3 on
hexagonal axes) of the conventional reciprocal cell, one line:

    group  6kx 6ky 6kz  |P_k|  star  minus  special

where P is the point group (the distinct rotations), P_k the rotations R with k R = k modulo the
reciprocal lattice of the centred lattice (integral vectors that are integral on every centring
translation), star = |P| / |P_k| and minus = 1 when some R of P gives k R = -k modulo that
lattice, and special = 1 when no vector d other than 0 has d R = d for every rotation R of the
lattice's holohedry with k R = k modulo that lattice (no line or plane through k keeps its
symmetry in the lattice; the published tables classify the k vectors so). The small irreps of the little group at k then have squared dimensions adding up to
|P_k|.

Usage: gen_little_cogroup_orders.py > tests/data/gwendral/little_cogroup_orders.txt
"""
from fractions import Fraction

import numpy as np
import spglib

GROUPS = [2, 10, 14, 15, 47, 62, 64, 123, 149, 163, 167, 137, 191, 212, 221, 225, 227, 229]


def first_hall(number):
    for hall in range(1, 531):
        if spglib.get_spacegroup_type(hall)["number"] == number:
            return hall
    raise ValueError(number)


def operations(number):
    symmetry = spglib.get_symmetry_from_database(first_hall(number))
    rotations, centrings = [], []
    for r, t in zip(symmetry["rotations"], symmetry["translations"]):
        key = tuple(int(x) for x in np.asarray(r).flatten())
        if key not in rotations:
            rotations.append(key)
        if key == (1, 0, 0, 0, 1, 0, 0, 0, 1):
            centrings.append([Fraction(x).limit_denominator(12) % 1 for x in t])
    return [np.array(r, dtype=int).reshape(3, 3) for r in rotations], centrings


def holohedry(number, centrings):
    """The rotations of the lattice (spglib's symmetry of the centred lattice's points in a cell
    of the crystal system with otherwise unrelated lengths and angles)."""
    a, b, c, alpha, beta, gamma = 1.0, 1.13, 1.29, 83.0, 97.0, 101.0
    if number >= 3:
        alpha, gamma = 90.0, 90.0
        beta = 103.0 if number <= 15 else 90.0
    if number >= 75:
        b = 1.0
    if 143 <= number <= 194:
        gamma = 120.0
    if number >= 195:
        b = c = 1.0
    ca, cb, cg = (np.cos(np.radians(x)) for x in (alpha, beta, gamma))
    sg = np.sin(np.radians(gamma))
    lattice = np.array([[a, 0, 0], [b * cg, b * sg, 0],
                        [c * cb, c * (ca - cb * cg) / sg, 0]])
    lattice[2][2] = np.sqrt(c * c - lattice[2][0] ** 2 - lattice[2][1] ** 2)
    positions = [[float(x) for x in t] for t in centrings]
    symmetry = spglib.get_symmetry((lattice, positions, [1] * len(positions)), symprec=1e-5)
    rotations = []
    for r in symmetry["rotations"]:
        key = tuple(int(x) for x in np.asarray(r).flatten())
        if key not in rotations:
            rotations.append(key)
    return [np.array(r, dtype=int).reshape(3, 3) for r in rotations]


def in_reciprocal_lattice(g, centrings):
    if any(x.denominator != 1 for x in g):
        return False
    return all(sum(g[i] * c[i] for i in range(3)).denominator == 1 for c in centrings)


def row_times(k, r):
    return [sum(k[i] * int(r[i][j]) for i in range(3)) for j in range(3)]


def main():
    print("# group 6kx 6ky 6kz |P_k| star minus special  (scripts/reference/gen_little_cogroup_orders.py, spglib", spglib.__version__ + ")")
    for number in GROUPS:
        rotations, centrings = operations(number)
        lattice_rotations = holohedry(number, centrings)
        assert all(any((r == h).all() for h in lattice_rotations) for r in rotations), number
        hexagonal = 143 <= number <= 194
        values = [Fraction(0), Fraction(1, 2), Fraction(1)] + ([Fraction(1, 3), Fraction(2, 3)] if hexagonal else [])
        for a in values:
            for b in values:
                for c in values:
                    k = [a, b, c]
                    keep = 0
                    minus = 0
                    fixed = [np.identity(3, dtype=int)]
                    for r in rotations:
                        kr = row_times(k, r)
                        if in_reciprocal_lattice([kr[i] - k[i] for i in range(3)], centrings):
                            keep += 1
                        if in_reciprocal_lattice([kr[i] + k[i] for i in range(3)], centrings):
                            minus = 1
                    for r in lattice_rotations:
                        kr = row_times(k, r)
                        if in_reciprocal_lattice([kr[i] - k[i] for i in range(3)], centrings):
                            fixed.append(r.T - np.identity(3, dtype=int))
                    special = 1 if np.linalg.matrix_rank(np.vstack(fixed[1:])) == 3 else 0
                    print(number, *(int(6 * x) for x in k), keep, len(rotations) // keep, minus, special)


if __name__ == "__main__":
    main()
