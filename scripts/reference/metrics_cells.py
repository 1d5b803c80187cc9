#!/usr/bin/python3
"""Reference cell metrics from gemmi (Debian's python3-gemmi), for the cell-construction tests.

Writes tests/data/metrics/cells.tsv: one cell per line with its volume, reciprocal parameters,
and the orthogonalisation matrix of the frame with x along a and y in the ab-plane (row by row).
Regenerate with:  /usr/bin/python3 scripts/reference/metrics_cells.py > tests/data/metrics/cells.tsv
"""
import gemmi

CELLS = [
    ("cubic", 5, 5, 5, 90, 90, 90),
    ("tetragonal", 4, 4, 6, 90, 90, 90),
    ("orthorhombic", 5.1, 7.3, 9.8, 90, 90, 90),
    ("hexagonal", 4, 4, 6, 90, 90, 120),
    ("rhombohedral", 5.4, 5.4, 5.4, 60, 60, 60),
    ("rhombohedral obtuse", 7.1, 7.1, 7.1, 104.5, 104.5, 104.5),
    ("monoclinic", 9.2, 5.6, 7.7, 90, 103.4, 90),
    ("triclinic", 5, 6, 7, 80, 95, 110),
    ("triclinic acute", 4.8, 7.9, 11.3, 71.2, 66.9, 82.4),
    ("elongated", 3.9, 3.9, 31.7, 90, 90, 120),
]

print("# name\ta\tb\tc\talpha\tbeta\tgamma\tV\ta*\tb*\tc*\talpha*\tbeta*\tgamma*\tO11\tO12\tO13\tO21\tO22\tO23\tO31\tO32\tO33")
for name, a, b, c, al, be, ga in CELLS:
    cell = gemmi.UnitCell(a, b, c, al, be, ga)
    rec = cell.reciprocal()
    o = cell.orthogonalization_matrix.tolist()
    values = [a, b, c, al, be, ga, cell.volume, rec.a, rec.b, rec.c, rec.alpha, rec.beta, rec.gamma]
    values += [o[i][j] for i in range(3) for j in range(3)]
    print(name + "\t" + "\t".join(repr(float(v)) for v in values))
