#!/usr/bin/python3
"""Reference positions of the reciprocal viewer's c* plane (the hk0 nodes with d >= d_min) for its
test inputs, computed with numpy from gemmi's unit cell, and the systematic absences from gemmi's
space-group operations.

The frame puts a* along +x and b* in the xy plane with positive y. Writes, per input, lines of
h k l x y absent (x, y in 1/angstrom) into tests/data/reciprocal/<code>_c_plane.txt, and for the
monoclinic input the nodes of the layer l = 2 of the same view into mono_c_layer2.txt: every hk2
node with d >= d_min, (0 0 2) among them, placed where its h a* + k b* lies on the plane through
the origin (the layer drawn on the net of the zero layer).

Run from the repository root: /usr/bin/python3 scripts/reference/gen_kemlor_plane_reference.py
"""
import pathlib

import gemmi
import numpy as np

ROOT = pathlib.Path(__file__).resolve().parents[2]
INPUTS = [
    ("mono", ROOT / "fuzz/corpus/structure_import/mono.xtd"),
    ("tri", ROOT / "tests/data/reciprocal/tri.xtd"),
]
D_MIN = 1.0


def keyword(lines, word):
    for line in lines:
        parts = line.split(None, 1)
        if parts and parts[0].upper() == word:
            return parts[1].strip()
    raise KeyError(word)


LAYERS = [("mono", 2)]


def main():
    for code, path in INPUTS:
        lines = path.read_text().splitlines()
        a, b, c, al, be, ga = (float(v) for v in keyword(lines, "CELL").split()[:6])
        cell = gemmi.UnitCell(a, b, c, al, be, ga)
        ops = gemmi.find_spacegroup_by_name(keyword(lines, "SPGR")).operations()
        # Rows of the fractionalisation matrix are a*, b*, c* in gemmi's orthogonal frame.
        rec = np.array(cell.frac.mat.tolist())
        e1 = rec[0] / np.linalg.norm(rec[0])
        e2 = rec[1] - np.dot(rec[1], e1) * e1
        e2 /= np.linalg.norm(e2)
        n = int(np.ceil(max(a, b) / D_MIN)) + 1
        for layer in [0] + [l for name, l in LAYERS if name == code]:
            rows = []
            for h in range(-n, n + 1):
                for k in range(-n, n + 1):
                    if h == 0 and k == 0 and layer == 0:
                        continue
                    v = h * rec[0] + k * rec[1]
                    if 1.0 / np.linalg.norm(v + layer * rec[2]) < D_MIN:
                        continue
                    absent = 1 if ops.is_systematically_absent([h, k, layer]) else 0
                    rows.append(f"{h:4d} {k:4d} {layer:4d} {np.dot(v, e1):12.7f} {np.dot(v, e2):12.7f} {absent:2d}")
            if layer == 0:
                out = ROOT / "tests/data/reciprocal" / f"{code}_c_plane.txt"
                head = "# h k l x y absent: the c* plane nodes with d >= 1 angstrom (numpy, gemmi)\n"
            else:
                out = ROOT / "tests/data/reciprocal" / f"{code}_c_layer{layer}.txt"
                head = (f"# h k l x y absent: the nodes of the layer l = {layer} of the c* view with d >= 1 angstrom, "
                        "at the place of h a* + k b* (numpy, gemmi)\n")
            out.write_text(head + "\n".join(rows) + "\n")
            print(out, len(rows))


if __name__ == "__main__":
    main()
