#!/usr/bin/python3
"""Reference orbits of atoms with magnetic moments, from spglib's magnetic database (Debian
python3-spglib, BSD licence), for the magnetic-symmetry calculator's orbit listing.

    /usr/bin/python3 scripts/reference/vandrelix_orbit_reference.py > tests/data/vandrelix/orbit_reference.txt

Each case: a line "case uni x y z mx my mz count", then count lines "x y z mx my mz": every
operation of the group (standard BNS setting) applied to the general position, reduced into
[0, 1), with the moment (components along the cell axes) transformed as an axial vector,
det(R) R m, and reversed by time reversal; distinct positions only, sorted. Grey groups are
left out: their time reversal alone leaves no moment on any site.
"""
import numpy as np
import spglib

CASES = [
    (1, (0.1234, 0.2345, 0.3456), (1.0, 0.5, -0.25)),
    (7, (0.31, 0.17, 0.73), (0.2, -1.1, 0.4)),
    (65, (0.11, 0.22, 0.33), (1.5, 0.0, 0.7)),
    (548, (0.13, 0.27, 0.41), (0.3, 0.6, 0.9)),
    (702, (0.19, 0.07, 0.29), (2.0, 1.0, 0.5)),
    (1299, (0.21, 0.12, 0.37), (0.4, 0.8, -1.2)),
    (1541, (0.09, 0.18, 0.27), (1.0, 2.0, 3.0)),
    (1651, (0.061, 0.123, 0.217), (0.5, -0.7, 1.1)),
]


def reduced(value):
    value = np.round(value % 1.0, 6)
    return np.where(value >= 1.0 - 5e-7, 0.0, value)


for uni, position, moment in CASES:
    data = spglib.get_magnetic_symmetry_from_database(uni)
    seen = {}
    p = np.array(position)
    m = np.array(moment)
    for r, t, reversal in zip(data["rotations"], data["translations"], data["time_reversals"]):
        image = reduced(r @ p + t)
        key = tuple(np.round(image, 4) % 1.0)
        if key in seen:
            continue
        sign = -1.0 if reversal else 1.0
        seen[key] = (image, sign * round(np.linalg.det(r)) * (r @ m))
    rows = sorted(seen.values(), key=lambda item: tuple(item[0]))
    print("case %d %s %s %d" % (uni, " ".join("%.6f" % v for v in position), " ".join("%.6f" % v for v in moment),
                                 len(rows)))
    for image, image_moment in rows:
        print(" ".join("%.6f" % v for v in image), " ".join("%.6f" % (v + 0.0) for v in image_moment))
