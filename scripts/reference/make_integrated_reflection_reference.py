#!/usr/bin/python3
"""Unique reflections and multiplicities of a table of groups, for the integrated-intensity tests.

Regenerate with: /usr/bin/python3 scripts/reference/make_integrated_reflection_reference.py > tests/data/refinement_setup/integrated_reflection_reference.txt

gemmi gives the group operations, the systematic absences and the d-spacings. For each group the
reflections with sin(theta)/lambda = 1/(2d) in [s_min, s_max] that are not absent are merged over
the point group and Friedel's law; each orbit is written once, as its lexicographically largest
member, with the orbit size as multiplicity.
"""
import gemmi

CASES = [
    ("P 1", (5.1, 6.2, 7.3, 81, 97, 103), 0.05, 0.35),
    ("P 21/c", (6.1, 7.9, 9.4, 90, 101.5, 90), 0.05, 0.40),
    ("C 2/c", (9.8, 8.9, 5.3, 90, 105.6, 90), 0.05, 0.45),
    ("P n m a", (5.5, 7.7, 5.4, 90, 90, 90), 0.05, 0.45),
    ("P 4/m b m", (8.1, 8.1, 4.6, 90, 90, 90), 0.05, 0.50),
    ("R -3 m", (5.0, 5.0, 13.6, 90, 90, 120), 0.05, 0.45),
    ("P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120), 0.05, 0.60),
    ("F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90), 0.05, 0.70),
    ("I a -3", (9.4, 9.4, 9.4, 90, 90, 90), 0.05, 0.35),
]

print("# unique reflections and multiplicities (scripts/reference/make_integrated_reflection_reference.py)")
for symbol, cell, s_min, s_max in CASES:
    sg = gemmi.SpaceGroup(symbol)
    ops = sg.operations()
    uc = gemmi.UnitCell(*cell)
    rots = [op.rot for op in ops.sym_ops]
    den = gemmi.Op.DEN
    seen = {}
    n = int(2 * s_max * max(cell[:3])) + 2
    for h in range(-n, n + 1):
        for k in range(-n, n + 1):
            for l in range(-n, n + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                s = 0.5 / uc.calculate_d([h, k, l])
                if s < s_min or s > s_max or ops.is_systematically_absent([h, k, l]):
                    continue
                orbit = set()
                for r in rots:
                    g = tuple(sum(hh * r[i][j] for i, hh in enumerate((h, k, l))) // den for j in range(3))
                    orbit.add(g)
                    orbit.add(tuple(-x for x in g))
                seen[max(orbit)] = len(orbit)
    print("group", symbol.replace(" ", "_"), *cell, s_min, s_max, len(seen))
    for hkl in sorted(seen):
        print(*hkl, seen[hkl])
