#!/usr/bin/python3
"""Reference moments allowed on the Wyckoff sites of a sample of the magnetic space groups, from
pymatgen's magnetic space-group database (Debian python3-pymatgen, MIT licence), used only to
check the constraints the library derives from a site's symmetry.

    /usr/bin/python3 scripts/reference/magnetic_site_moments.py > tests/data/magnetic/site_moments.txt

The sample: every fifth group in the BNS order (the first, the sixth, ...), which holds groups
of every type and crystal system, and 96.145, whose site (x,x,0) keeps (mx,-mx,mz); every
Wyckoff site of each, in the BNS setting (the OG cell of a type-4 group holds anti-translations
among its integer translations, which no record of the library takes). Each line: the BNS
number, the site's number in the group's list (1 the general position), its first position at
x = 0.1213, y = 0.2331, z = 0.3547 reduced into the cell, and a basis of the moments it allows,
in reduced echelon form (rows joined by ";", "0" when no moment is allowed): the column space
of the moment part of that position, as the tables give it (pymatgen's mx,my,mz text).
"""
import re
import sqlite3
from fractions import Fraction

import pymatgen.core  # noqa: F401  (the symmetry package is imported through the core)
from pymatgen.symmetry.maggroups import MAGSYMM_DATA, MagneticSpaceGroup

VALUES = {"x": Fraction("0.1213"), "y": Fraction("0.2331"), "z": Fraction("0.3547")}


def linear_terms(text, letters):
    """'2mx-my+1/2' as ({'mx': 2, 'my': -1}, 1/2)."""
    terms, constant = {}, Fraction(0)
    for sign, number, letter in re.findall(r"([+-]?)([0-9/.]*)(" + "|".join(letters) + r")?", text):
        if not number and not letter:
            continue
        value = Fraction(number) if number else Fraction(1)
        if sign == "-":
            value = -value
        if letter:
            terms[letter] = terms.get(letter, 0) + value
        else:
            constant += value
    return terms, constant


def position(text):
    out = []
    for component in text.split(","):
        terms, constant = linear_terms(component, ["x", "y", "z"])
        v = constant + sum(c * VALUES[k] for k, c in terms.items())
        out.append(v - (v.numerator // v.denominator))
    return out


def moment_matrix(text):
    rows = []
    for component in text.split(","):
        terms, _ = linear_terms(component, ["mx", "my", "mz"])
        rows.append([terms.get(k, Fraction(0)) for k in ("mx", "my", "mz")])
    return rows


def column_space_basis(m):
    """Reduced echelon rows spanning the columns of m."""
    a = [[m[i][j] for i in range(3)] for j in range(3)]  # the columns as rows
    rank = 0
    for col in range(3):
        pivot = next((r for r in range(rank, 3) if a[r][col] != 0), None)
        if pivot is None:
            continue
        a[rank], a[pivot] = a[pivot], a[rank]
        lead = a[rank][col]
        a[rank] = [v / lead for v in a[rank]]
        for r in range(3):
            if r != rank and a[r][col] != 0:
                f = a[r][col]
                a[r] = [a[r][j] - f * a[rank][j] for j in range(3)]
        rank += 1
    return a[:rank]


def fraction_text(v):
    return str(v.numerator) if v.denominator == 1 else "%d/%d" % (v.numerator, v.denominator)


def site_lines(label, sites):
    lines = []
    for k, site in enumerate(sites, start=1):  # the general position first, as the tables list them
        first = site["str"].split(" ")[0]
        coordinates, moment = first.strip("()").split(";")
        x = position(coordinates)
        basis = column_space_basis(moment_matrix(moment))
        basis_text = ";".join(",".join(fraction_text(v) for v in row) for row in basis) or "0"
        lines.append("%s %d %.6f %.6f %.6f %s" % (label, k, x[0], x[1], x[2], basis_text))
    return lines


def main():
    db = sqlite3.connect(MAGSYMM_DATA)
    numbers = db.execute("SELECT BNS1, BNS2 FROM space_groups ORDER BY BNS1, BNS2").fetchall()
    print("# Written by scripts/reference/magnetic_site_moments.py from pymatgen's magnetic space-group "
          "database: moments allowed on the Wyckoff sites of a sample of groups.")
    print("# BNS number, site, position, basis of the moments")
    for index, (n1, n2) in enumerate(numbers):
        if index % 5 != 0 and (n1, n2) != (96, 145):
            continue
        group = MagneticSpaceGroup([n1, n2])
        for line in site_lines("%d.%d" % (n1, n2), group._data["bns_wyckoff"]):
            print(line)


if __name__ == "__main__":
    main()
