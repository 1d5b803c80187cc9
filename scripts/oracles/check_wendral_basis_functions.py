#!/usr/bin/python3
"""Independent check of the basis functions in a block file (.tv) of the irreps program.

For every irrep block of the file, each basis function n (BASR + i BASI per atom, the atoms
placed by their SYMM operators read from the listing) is turned into a field of vectors on
the atoms of a 2x2x2 super-cell of the conventional cell (n cells along an axis where n k needs it) (centring translations included) by
the listing's formula S(L,j) = BsV(n,j) exp(-2 pi i k.R(L)). Every operation {R|t} of the
space group (from spglib) that keeps k modulo the reciprocal lattice of the centred lattice is
applied to the field (the vector on r goes to R r + t, turned by R, times det R for axial
vectors), and the result must lie in the span of the functions of the same irrep. The numbers
of functions of the irreps of each site must add up to three per atom.

The atoms of each site are read from the list of atoms of the listing (.bsr).

Usage: check_wendral_basis_functions.py FILE.tv FILE.bsr GROUP_NUMBER k1 k2 k3 axial|polar
Prints one line per irrep block and exits with status 1 at the first failure.
"""
import sys
from fractions import Fraction

import numpy as np
import spglib


def parse_blocks(path):
    blocks = []
    lines = open(path).read().splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("    Representation number    :"):
            nu = int(line.split(":")[1].split()[0])
            site = int(line.split(":")[2])
            block = {"irrep": nu, "site": site, "atoms": []}
            blocks.append(block)
        elif line.startswith("! Nsym"):
            counts = [int(v) for v in lines[i + 1].split()]
            blocks[-1]["nbas"] = counts[4]
        elif line.startswith("SYMM "):
            basr = [float(v) for v in lines[i + 1][5:].split()]
            basi = [float(v) for v in lines[i + 2][5:].split()]
            blocks[-1]["atoms"].append((line[5:].strip(), np.array(basr) + 1j * np.array(basi)))
            i += 2
        i += 1
    return blocks


def standard_hall_number(number):
    # The program's default setting: origin choice 2, hexagonal axes for rhombohedral groups.
    candidates = []
    for hall in range(1, 531):
        t = spglib.get_spacegroup_type(hall)
        t = t if isinstance(t, dict) else t.__dict__
        if t["number"] == number:
            candidates.append((hall, t["choice"]))
    preferred = [h for h, choice in candidates if choice in ("H", "2")]
    return preferred[0] if preferred else candidates[0][0]


def parse_sites(path):
    sites = {}
    site = None
    for line in open(path).read().splitlines():
        if line.startswith("                 X       Y       Z           for site:"):
            site = int(line.split(":")[1])
            sites[site] = []
        elif site is not None and line.startswith(" -> ") and len(line) > 38:
            sites[site].append(np.array([float(line[14 + 8 * i:22 + 8 * i]) for i in range(3)]))
        elif site is not None and not line.startswith(" -> "):
            site = None
    return sites


def main():
    path, hall = sys.argv[1], standard_hall_number(int(sys.argv[3]))
    positions = parse_sites(sys.argv[2])
    k = np.array([float(v) for v in sys.argv[4:7]])
    axial = sys.argv[7] == "axial"
    sym = spglib.get_symmetry_from_database(hall)
    rotations, translations = sym["rotations"], sym["translations"]
    centrings = [t for r, t in zip(rotations, translations) if (r == np.eye(3, dtype=int)).all()]

    def in_reciprocal_lattice(dk):
        if np.abs(dk - np.round(dk)).max() > 1e-6:
            return False
        return all(abs(dk @ c - round(dk @ c)) < 1e-6 for c in centrings)

    ops = [(r, t) for r, t in zip(rotations, translations) if in_reciprocal_lattice(k @ r - k)]
    # A super-cell of 2x2x2 cells, larger along an axis where k needs it (n k integral).
    size = [max(2, Fraction(float(c)).limit_denominator(24).denominator) for c in k]
    cells = [np.array([a, b, c]) + centre for a in range(size[0]) for b in range(size[1]) for c in range(size[2])
             for centre in centrings]
    size = np.array(size)

    totals, counts = {}, {}
    for block in parse_blocks(path):
        m = block["nbas"]
        atoms = []
        for j, (text, values) in enumerate(block["atoms"]):
            atoms.append((positions[block["site"]][j], values.reshape(m, 3) if m else np.zeros((0, 3))))
        sites = [(j, cell) for j in range(len(atoms)) for cell in cells]

        def key(position):
            # The position folded into the super-cell, rounded: the same key for the same site.
            folded = position - size * np.floor(position / size + 1e-6)
            return tuple(int(round(v * 48)) % (48 * int(n)) for v, n in zip(folded, size))

        index_of = {key(atoms[j][0] + cell): index for index, (j, cell) in enumerate(sites)}

        def locate(position):
            index = index_of.get(key(position))
            if index is None:
                raise SystemExit("image of an atom outside the site: %s" % position)
            return index

        def field(n):
            f = np.zeros((len(sites), 3), dtype=complex)
            for index, (j, cell) in enumerate(sites):
                f[index] = atoms[j][1][n] * np.exp(-2j * np.pi * (k @ cell))
            return f.ravel()

        functions = np.array([field(n) for n in range(m)]).T if m else np.zeros((3 * len(sites), 0))
        if m and np.linalg.matrix_rank(functions, tol=1e-6) != m:
            raise SystemExit("irrep %d: the functions are not independent" % block["irrep"])
        fields = [field(n).reshape(len(sites), 3) for n in range(m)]
        for r, t in ops:
            v = r * (round(np.linalg.det(r)) if axial else 1)
            images = [locate(r @ (atoms[j][0] + cell) + t) for (j, cell) in sites]
            if not m:
                continue
            moved = np.zeros((3 * len(sites), m), dtype=complex)
            for n in range(m):
                g = np.zeros_like(fields[n])
                g[images] = fields[n] @ v.T
                moved[:, n] = g.ravel()
            coeffs = np.linalg.lstsq(functions, moved, rcond=None)[0]
            residual = np.abs(functions @ coeffs - moved).max()
            if residual > 1e-4:
                raise SystemExit("irrep %d: a function leaves the span under %s %s (residual %.2e)"
                                 % (block["irrep"], r.tolist(), t, residual))
        totals[block["site"]] = totals.get(block["site"], 0) + m
        counts[block["site"]] = len(atoms)
        print("site %d irrep %d: %d functions, invariant under %d operations"
              % (block["site"], block["irrep"], m, len(ops)))
    for site, total in totals.items():
        if total != 3 * counts[site]:
            raise SystemExit("site %d: %d functions for %d atoms" % (site, total, counts[site]))
    print("ok")


main()
