#!/usr/bin/python3
"""Writes tests/data/viewer3d/hull_cases.txt: point sets with their convex hull by
python3-scipy's ConvexHull: the 1-based numbers of the hull's vertices, its volume and the
number of its true edges (edges between facets whose unit normals differ by more than 0.01 in a component:
coplanar facets merged at the drawing's tolerance).

Run: /usr/bin/python3 scripts/reference/gen_viewer_hull_reference.py
Each case: "CASE name n", n point lines, "VERTICES i j k ...", "VOLUME v", "EDGES m".
"""
import itertools
import os

import numpy as np
import scipy
from scipy.spatial import ConvexHull


def cases():
    cube = [[x, y, z] for x in (0.0, 2.0) for y in (0.0, 2.0) for z in (0.0, 2.0)]
    yield "cube", cube
    yield "cube_with_centre", cube + [[1.0, 1.0, 1.0], [0.5, 1.5, 1.0]]
    octa = [[2.0, 0, 0], [-2.0, 0, 0], [0, 2.0, 0], [0, -2.0, 0], [0, 0, 2.0], [0, 0, -2.0]]
    yield "octahedron", octa
    yield "tetrahedron", [[0.0, 0, 0], [1.0, 0, 0], [0, 1.0, 0], [0, 0, 1.0]]
    # a distorted octahedron of a TiO2-like site
    yield "distorted_octahedron", [[1.95, 0.1, 0], [-1.95, -0.1, 0], [0.05, 1.98, 0.1],
                                   [-0.05, -1.98, -0.1], [0.1, 0, 2.02], [-0.1, 0, -2.02]]
    rng = np.random.default_rng(77)
    for n in (12, 30, 80):
        yield "random_%d" % n, rng.uniform(-3, 3, size=(n, 3)).round(4).tolist()
    pts = rng.normal(size=(40, 3))
    pts = (2.5 * pts / np.linalg.norm(pts, axis=1)[:, None]).round(4)
    yield "sphere_40", pts.tolist()


def true_edges(hull):
    facets = {}
    for s, eq in zip(hull.simplices, hull.equations):
        for a, b in itertools.combinations(sorted(s), 2):
            facets.setdefault((a, b), []).append(eq[:3])
    count = 0
    for normals in facets.values():
        if len(normals) == 2 and np.abs(normals[0] - normals[1]).max() > 0.01:
            count += 1
    return count


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "viewer3d", "hull_cases.txt")
    with open(out, "w") as f:
        f.write("# Convex hulls by python3-scipy %s (scripts/reference/gen_viewer_hull_reference.py)\n" % scipy.__version__)
        for name, pts in cases():
            hull = ConvexHull(np.array(pts))
            f.write("CASE %s %d\n" % (name, len(pts)))
            for p in pts:
                f.write("%.4f %.4f %.4f\n" % tuple(p))
            f.write("VERTICES %s\n" % " ".join(str(i + 1) for i in sorted(hull.vertices)))
            f.write("VOLUME %.6f\n" % hull.volume)
            f.write("EDGES %d\n" % true_edges(hull))


if __name__ == "__main__":
    main()
