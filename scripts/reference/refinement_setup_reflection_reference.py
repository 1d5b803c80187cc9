#!/usr/bin/python3
"""Reference powder reflection lists of a table of phases, made with gemmi.

Usage: /usr/bin/python3 scripts/reference/refinement_setup_reflection_reference.py
Writes tests/data/refinement_setup/reflection_reference.txt. A case starts with a line
"case NAME SYMBOL a b c alpha beta gamma lambda 2theta_min 2theta_max" (the symbol with "_" for
blanks); each reflection follows as "h k l mult d two_theta", sorted by d descending. The
reflections are every reflection of the space group (gemmi's systematic absences) with
2theta_min <= 2theta <= 2theta_max, Friedel pairs merged: one line per orbit of the Laue group,
mult the size of that orbit. Positions are those of a single wavelength without zero shift.
"""

import math
from pathlib import Path

import gemmi

OUT = Path(__file__).resolve().parents[2] / "tests" / "data" / "refinement_setup" / "reflection_reference.txt"

# name, Hermann-Mauguin symbol, cell, wavelength, 2theta range
CASES = [
    ("silicon_xray", "F d -3 m", (5.431, 5.431, 5.431, 90, 90, 90), 1.5406, 10.0, 120.0),
    ("silicon_neutron", "F d -3 m", (5.431, 5.431, 5.431, 90, 90, 90), 1.594, 10.0, 150.0),
    ("magnesium_hexagonal", "P 63/m m c", (3.2094, 3.2094, 5.2108, 90, 90, 120), 1.5406, 10.0, 120.0),
    ("monoclinic_p21c", "P 1 21/c 1", (5.1, 6.2, 7.3, 90, 101.5, 90), 1.5406, 10.0, 60.0),
    ("centred_c2c", "C 1 2/c 1", (9.7, 8.9, 5.3, 90, 105.8, 90), 1.5406, 10.0, 60.0),
    ("body_centred_tetragonal", "I 4/m m m", (3.9, 3.9, 11.2, 90, 90, 90), 1.5406, 10.0, 100.0),
    ("triclinic", "P -1", (5.0, 6.0, 7.0, 80.0, 85.0, 95.0), 1.5406, 10.0, 50.0),
    ("rhombohedral_hexagonal_axes", "R -3 m:H", (4.9, 4.9, 13.9, 90, 90, 120), 1.5406, 10.0, 90.0),
]

# Reflections closer than this to a range limit would make the comparison depend on rounding.
EDGE = 0.02


def orbit(hkl, rotations):
    out = set()
    for r in rotations:
        h = tuple(sum(hkl[i] * r[i][j] for i in range(3)) for j in range(3))
        out.add(h)
        out.add(tuple(-x for x in h))
    return out


def case_lines(name, symbol, cell_par, lam, tmin, tmax):
    sg = gemmi.SpaceGroup(symbol)
    ops = sg.operations()
    cell = gemmi.UnitCell(*cell_par)
    rotations = [[[v // gemmi.Op.DEN for v in row] for row in op.rot] for op in ops.sym_ops]
    d_min = lam / (2.0 * math.sin(math.radians(tmax / 2.0)))
    d_max = lam / (2.0 * math.sin(math.radians(tmin / 2.0)))
    hmax = [int(cell_par[i] / d_min) + 2 for i in range(3)]
    seen = set()
    rows = []
    for h in range(-hmax[0], hmax[0] + 1):
        for k in range(-hmax[1], hmax[1] + 1):
            for l in range(-hmax[2], hmax[2] + 1):
                if (h, k, l) == (0, 0, 0) or (h, k, l) in seen:
                    continue
                d = cell.calculate_d([h, k, l])
                if d < d_min * 0.999 or d > d_max * 1.001:
                    continue
                orb = orbit((h, k, l), rotations)
                seen |= orb
                if ops.is_systematically_absent([h, k, l]):
                    continue
                tt = 2.0 * math.degrees(math.asin(lam / (2.0 * d)))
                if tt < tmin or tt > tmax:
                    continue
                if tt - tmin < EDGE or tmax - tt < EDGE:
                    raise SystemExit(f"{name}: reflection {h} {k} {l} at {tt} too close to a limit")
                rep = max(orb)
                rows.append((d, rep, len(orb), tt))
    rows.sort(key=lambda r: (-r[0], r[1]))
    a, b, c, al, be, ga = cell_par
    lines = [f"case {name} {symbol.replace(' ', '_')} {a} {b} {c} {al} {be} {ga} {lam} {tmin} {tmax}"]
    for d, rep, mult, tt in rows:
        lines.append(f"{rep[0]} {rep[1]} {rep[2]} {mult} {d:.6f} {tt:.5f}")
    return lines


def main():
    lines = []
    for c in CASES:
        lines.extend(case_lines(*c))
    OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
