#!/usr/bin/python3
"""Generates library/densitymaps/isosurface_cube_rows.cpp, the 256 entries of the isosurface
cube table, from the construction rules of the cube code.

Every entry follows from its corner code: the crossing edges, one segment per face (two on a
face with four crossings, each cutting off a corner of the separated status), the loops the
segments close into, then the polygon form (entries 0..127) or the triangle form (128..255).
The entries whose groups are fixed in a given order (the hexagons of one corner with its three
neighbours, the pentagons written as kind 6, and the other rows of the table of telling
entries) are checked against the loops built here and written as given.
Run: /usr/bin/python3 scripts/generate/gen_isosurface_cube_table.py
"""
import os

# Corners 1..8 and edges 1..12 (pairs of corners).
EDGES = [(1, 2), (2, 3), (4, 3), (1, 4), (5, 6), (6, 7), (8, 7), (5, 8), (1, 5), (2, 6), (4, 8), (3, 7)]
# Faces as cycles of corners.
FACES = [(1, 4, 8, 5), (2, 3, 7, 6), (1, 2, 6, 5), (4, 3, 7, 8), (1, 2, 3, 4), (5, 6, 7, 8)]


def edge_of(a, b):
    for e, (p, q) in enumerate(EDGES, 1):
        if {p, q} == {a, b}:
            return e
    raise ValueError((a, b))


def is_set(code, corner):
    return (code >> (corner - 1)) & 1


def separated(c):
    """The status (1 set, 0 clear) of the separated corners of polygon entry c."""
    k = bin(c).count("1")
    if k <= 3:
        return 1
    if k >= 5:
        return 0
    return 0 if c in (45, 90) else 1


def loops_of(code):
    c = code if code < 128 else 255 - code
    sep = separated(c)
    segments = []
    for face in FACES:
        cyc = list(face)
        crossing = [edge_of(cyc[i], cyc[(i + 1) % 4]) for i in range(4) if is_set(c, cyc[i]) != is_set(c, cyc[(i + 1) % 4])]
        if len(crossing) == 2:
            segments.append(tuple(crossing))
        elif len(crossing) == 4:
            for i in range(4):
                if is_set(c, cyc[i]) == sep:
                    segments.append((edge_of(cyc[i - 1], cyc[i]), edge_of(cyc[i], cyc[(i + 1) % 4])))
    neighbours = {}
    for a, b in segments:
        neighbours.setdefault(a, []).append(b)
        neighbours.setdefault(b, []).append(a)
    assert all(len(v) == 2 for v in neighbours.values()), code
    loops, seen = [], set()
    for start in sorted(neighbours):
        if start in seen:
            continue
        loop, prev, cur = [start], None, start
        seen.add(start)
        while True:
            nxt = [n for n in neighbours[cur] if n != prev][0] if prev is not None else min(neighbours[cur])
            if nxt == start:
                break
            loop.append(nxt)
            seen.add(nxt)
            prev, cur = cur, nxt
        loops.append(loop)
    return loops


# Telling entries: (count, kind, groups).
TELLING = {
    1: (1, 1, [[1, 4, 9]]), 3: (1, 2, [[2, 4, 9, 10]]), 5: (2, 1, [[1, 4, 9], [2, 3, 12]]),
    7: (1, 3, [[9, 10, 12, 3, 4, 9, 12]]), 15: (1, 2, [[9, 10, 12, 11]]), 21: (1, 3, [[2, 3, 12, 1, 4, 8, 5]]),
    23: (4, 1, [[3, 4, 12], [4, 5, 8], [5, 10, 12], [4, 5, 12]]), 27: (2, 5, [[2, 5, 10, 3], [8, 11, 3, 5]]),
    30: (1, 4, [[5, 8, 9, 10, 11, 12, 1, 10, 11, 4]]), 31: (1, 6, [[5, 10, 8, 11, 12, 10, 8]]),
    39: (2, 5, [[4, 5, 9, 3], [6, 3, 12, 5]]), 45: (1, 4, [[1, 2, 10, 9, 11, 12, 5, 6, 12, 9]]),
    55: (1, 6, [[4, 8, 6, 12, 4, 3, 6]]), 59: (1, 6, [[2, 6, 8, 11, 3, 2, 8]]),
    60: (2, 2, [[2, 4, 11, 12], [6, 8, 9, 10]]), 78: (2, 5, [[4, 7, 11, 1], [6, 10, 1, 7]]),
    85: (2, 2, [[1, 4, 8, 5], [2, 3, 7, 6]]), 90: (4, 1, [[1, 4, 9], [2, 3, 12], [5, 6, 10], [7, 8, 11]]),
    114: (2, 5, [[2, 7, 12, 1], [8, 9, 1, 7]]), 127: (1, 1, [[7, 8, 11]]), 128: (1, 1, [[7, 8, 11]]),
    131: (3, 1, [[2, 4, 10], [4, 9, 10], [7, 8, 11]]), 141: (4, 1, [[1, 2, 7], [1, 7, 8], [1, 8, 9], [2, 7, 12]]),
    165: (4, 1, [[1, 4, 9], [2, 3, 12], [5, 6, 10], [7, 8, 11]]),
    177: (4, 1, [[1, 4, 6], [4, 6, 7], [1, 6, 10], [4, 7, 11]]),
    216: (4, 1, [[3, 4, 5], [3, 5, 6], [3, 6, 12], [4, 5, 9]]),
    228: (4, 1, [[2, 3, 5], [3, 5, 8], [2, 5, 10], [3, 8, 11]]),
    232: (4, 1, [[3, 4, 12], [4, 5, 8], [5, 10, 12], [4, 5, 12]]),
    248: (3, 1, [[3, 4, 12], [4, 9, 12], [9, 10, 12]]), 252: (2, 1, [[2, 4, 9], [2, 9, 10]]),
    254: (1, 1, [[1, 4, 9]]),
}


def hexagon_triangles(h):
    return [[h[0], h[1], h[2]], [h[2], h[3], h[4]], [h[4], h[5], h[0]], [h[0], h[2], h[4]]]


def polygon_entry(loops):
    sizes = sorted(len(l) for l in loops)
    by = sorted(loops, key=len)
    if all(s == 3 for s in sizes):
        return len(loops), 1, by
    if sizes == [4]:
        return 1, 2, by
    if sizes == [4, 4]:
        return 2, 2, by
    if sizes == [3, 4]:
        return 1, 3, [by[0] + by[1]]
    if sizes == [5]:
        p = by[0]
        return 1, 3, [[p[0], p[1], p[2], p[0], p[2], p[3], p[4]]]
    if sizes == [3, 5]:
        p = by[1]
        return 1, 4, [by[0] + [p[0], p[1], p[2], p[0], p[2], p[3], p[4]]]
    if sizes == [6]:
        return 4, 1, hexagon_triangles(by[0])
    raise ValueError(sizes)


def triangle_entry(loops):
    tris = []
    for l in sorted(loops, key=len):
        if len(l) == 6:
            tris += hexagon_triangles(l)
        else:
            tris += [[l[0], l[i], l[i + 1]] for i in range(1, len(l) - 1)]
    return len(tris), 1, tris


def boundary(groups, kind):
    """Pairs of edge numbers on the outline of the groups' polygons (kinds 1 to 4, whose
    polygons follow their outlines)."""
    count = {}
    polys = []
    for g in groups:
        if kind in (1, 2):
            polys.append(g)
        elif kind == 3:
            polys += [g[:3], g[3:]]
        elif kind == 4:
            polys += [g[:3], g[3:6], g[6:]]
    for p in polys:
        for i in range(len(p)):
            key = frozenset((p[i], p[(i + 1) % len(p)]))
            count[key] = count.get(key, 0) + 1
    return {k for k, v in count.items() if v % 2 == 1}


def loop_pairs(loops):
    return {frozenset((l[i], l[(i + 1) % len(l)])) for l in loops for i in range(len(l))}


rows = []
for code in range(256):
    if code in (0, 255):
        rows.append((0, 0, []))
        continue
    loops = loops_of(code)
    if code in TELLING:
        count, kind, groups = TELLING[code]
        flat = sorted(e for g in groups for e in g)
        assert set(flat) == {e for l in loops for e in l}, code
        if kind == 5:
            assert len(loops) == 1 and len(loops[0]) == 6, code
        elif kind == 6:
            assert len(loops) == 1 and len(loops[0]) == 5, code
        else:
            assert boundary(groups, kind) == loop_pairs(loops), code
    else:
        count, kind, groups = polygon_entry(loops) if code < 128 else triangle_entry(loops)
    rows.append((count, kind, groups))

HERE = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(HERE, "..", "..", "library", "densitymaps", "isosurface_cube_rows.cpp")
with open(out, "w") as f:
    f.write("// Generated by scripts/generate/gen_isosurface_cube_table.py from the construction rules of the\n")
    f.write("// isosurface cube code; regenerate with /usr/bin/python3 scripts/generate/gen_isosurface_cube_table.py.\n")
    f.write("// Per corner code 0..255: group count, group kind, then the edge numbers (zero-padded to 12).\n")
    f.write('#include "densitymaps/isosurface_cube_table.h"\n\nnamespace quellix::densitymaps {\n\n')
    f.write("const std::array<Isosurface_Cube_Entry, 256> Isosurface_Cube_Rows = {{\n")
    for code, (count, kind, groups) in enumerate(rows):
        edges = [e for g in groups for e in g]
        edges += [0] * (12 - len(edges))
        f.write("    {{%d, %d, %s}},  // %d\n" % (count, kind, ", ".join(str(e) for e in edges), code))
    f.write("}};\n\n}  // namespace quellix::densitymaps\n")
print("wrote", out)
