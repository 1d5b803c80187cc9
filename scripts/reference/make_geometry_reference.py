#!/usr/bin/python3
"""Reference distances, angles, coordination numbers and torsion angles of real structures, for
the geometry tests.

    /usr/bin/python3 scripts/reference/make_geometry_reference.py > tests/data/geometry/real_structures.txt

Oracles, independent of the library: the operators of each group come from gemmi's space-group
table (Debian's python3-gemmi), the images and distances from a plain numpy search over lattice
translations, the coordination numbers from gemmi's NeighborSearch on a P1 SmallStructure of a supercell whose
plane spacings exceed twice the search distance (its marks are sites at their nearest image, so
the supercell makes every neighbour image a site of its own; checked against the numpy search),
and the
torsion angles from gemmi.calculate_dihedral (the IUPAC sign: that of b1.(b2 x b3)).

Structures (cell in angstrom and degrees, group, asymmetric unit) are textbook descriptions of
rock salt, rutile, alpha-quartz, corundum, calcite, cubic perovskite, spinel, zircon, forsterite,
beta-Ga2O3, grossular garnet and sodalite.

Output lines:
    structure NAME
    cell a b c alpha beta gamma
    hall HALL-SYMBOL            (the group, as gemmi writes its Hall symbol)
    site LABEL x y z
    limits DMAX ANGLE_DMAX
    dist I n d1 d2 ...          (site I from 1; every distance <= DMAX, sorted)
    angle I n a1 a2 ...         (angles at site I between neighbours <= ANGLE_DMAX, sorted)
    cn I n                      (gemmi: atoms within DMAX)
    torsion x1 y1 z1 x2 ... z4 TAU   (four fractional positions of a bonded chain, gemmi dihedral)
"""
import itertools
import math

import gemmi
import numpy as np

STRUCTURES = [
    ("rock_salt", (5.6402, 5.6402, 5.6402, 90, 90, 90), "F m -3 m",
     [("Na", (0, 0, 0)), ("Cl", (0.5, 0.5, 0.5))], 4.0, 3.0),
    ("rutile", (4.5937, 4.5937, 2.9587, 90, 90, 90), "P 42/m n m",
     [("Ti", (0, 0, 0)), ("O1", (0.3048, 0.3048, 0))], 3.0, 2.1),
    ("alpha_quartz", (4.9134, 4.9134, 5.4052, 90, 90, 120), "P 32 2 1",
     [("Si", (0.4697, 0, 0)), ("O1", (0.4135, 0.2669, 0.1191))], 3.2, 1.7),
    ("corundum", (4.7589, 4.7589, 12.991, 90, 90, 120), "R -3 c:H",
     [("Al", (0, 0, 0.35216)), ("O1", (0.30624, 0, 0.25))], 3.0, 2.0),
    ("calcite", (4.9896, 4.9896, 17.061, 90, 90, 120), "R -3 c:H",
     [("Ca", (0, 0, 0)), ("C1", (0, 0, 0.25)), ("O1", (0.2578, 0, 0.25))], 3.3, 2.5),
    ("perovskite", (3.905, 3.905, 3.905, 90, 90, 90), "P m -3 m",
     [("Sr", (0, 0, 0)), ("Ti", (0.5, 0.5, 0.5)), ("O1", (0.5, 0.5, 0))], 3.0, 2.8),
    ("spinel", (8.0832, 8.0832, 8.0832, 90, 90, 90), "F d -3 m:2",
     [("Mg", (0.125, 0.125, 0.125)), ("Al", (0.5, 0.5, 0.5)), ("O1", (0.2624, 0.2624, 0.2624))], 3.2, 2.0),
    ("zircon", (6.6042, 6.6042, 5.9796, 90, 90, 90), "I 41/a m d:2",
     [("Zr", (0, 0.75, 0.125)), ("Si", (0, 0.25, 0.375)), ("O1", (0, 0.0661, 0.1953))], 3.0, 2.3),
    ("forsterite", (10.19, 5.98, 4.75, 90, 90, 90), "P n m a",
     [("Mg1", (0, 0, 0)), ("Mg2", (0.2774, 0.25, 0.9915)), ("Si", (0.0942, 0.25, 0.4261)),
      ("O1", (0.0914, 0.25, 0.7657)), ("O2", (0.4474, 0.25, 0.2215)), ("O3", (0.1628, 0.0331, 0.2777))], 3.0, 2.2),
    ("beta_gallia", (12.214, 3.0371, 5.7981, 90, 103.83, 90), "C 1 2/m 1",
     [("Ga1", (0.0904, 0, 0.7948)), ("Ga2", (0.3414, 0, 0.6857)), ("O1", (0.1674, 0, 0.1011)),
      ("O2", (0.4957, 0, 0.2553)), ("O3", (0.8279, 0, 0.4365))], 3.0, 2.2),
    ("grossular", (11.85, 11.85, 11.85, 90, 90, 90), "I a -3 d",
     [("Ca", (0.125, 0, 0.25)), ("Al", (0, 0, 0)), ("Si", (0.375, 0, 0.25)), ("O1", (0.0381, 0.0456, 0.6514))],
     3.0, 2.6),
    ("sodalite", (8.87, 8.87, 8.87, 90, 90, 90), "P -4 3 n",
     [("Si", (0.25, 0, 0.5)), ("Al", (0.25, 0.5, 0)), ("O1", (0.1394, 0.1487, 0.4383)),
      ("Na", (0.1777, 0.1777, 0.1777)), ("Cl", (0, 0, 0))], 3.2, 1.8),
]


def orthogonal(cell):
    return np.array(gemmi.UnitCell(*cell).orthogonalization_matrix.tolist())


def images(sg, x):
    """Distinct images of x in [0, 1) (merged modulo whole translations)."""
    out = []
    for op in sg.operations():
        y = np.array(op.apply_to_xyz(list(x))) % 1.0
        if all(np.abs(((y - z) + 0.5) % 1.0 - 0.5).sum() > 1e-3 for z in out):
            out.append(y)
    return out


def neighbours(cell_m, all_images, xo, dmax):
    """(distance, fractional position) of every image within dmax of xo, xo itself excluded."""
    found = []
    for y in all_images:
        for t in itertools.product(range(-4, 5), repeat=3):
            z = y + np.array(t)
            d = np.linalg.norm(cell_m @ (z - xo))
            if 1e-3 <= d <= dmax:
                found.append((d, z))
    return found


def bend(cell_m, p, q, r):
    """Angle p-q-r in degrees, the cosine clipped so that collinear points give 0 or 180."""
    u, v = cell_m @ (p - q), cell_m @ (r - q)
    c = np.dot(u, v) / np.linalg.norm(u) / np.linalg.norm(v)
    return math.degrees(math.acos(max(-1.0, min(1.0, c))))


def gemmi_coordination(cell, sg, sites, dmax):
    """Neighbour counts of the sites by gemmi's NeighborSearch in a large P1 supercell."""
    rec = gemmi.UnitCell(*cell).reciprocal()
    n = [int(math.ceil(2 * dmax * r)) + 1 for r in (rec.a, rec.b, rec.c)]
    big = gemmi.SmallStructure()
    big.cell = gemmi.UnitCell(cell[0] * n[0], cell[1] * n[1], cell[2] * n[2], *cell[3:])
    big.spacegroup_hm = "P 1"
    centres = []
    middle = tuple(c // 2 for c in n)
    for label, x in sites:
        for k, y in enumerate(images(sg, x)):
            for t in np.ndindex(*n):
                site = gemmi.SmallStructure.Site()
                site.label = "%s_%d" % (label, len(big.sites))
                site.type_symbol = "C"
                site.fract = gemmi.Fractional(*((y + np.array(t)) / np.array(n)))
                site.occ = 1.0
                big.add_site(site)
                if k == 0 and t == middle:
                    centres.append(len(big.sites) - 1)
    big.setup_cell_images()
    ns = gemmi.NeighborSearch(big, dmax + 0.5).populate()
    return [len(ns.find_site_neighbors(big.sites[c], min_dist=1e-3, max_dist=dmax)) for c in centres]


def main():
    print("# Reference geometry of real structures (scripts/reference/make_geometry_reference.py; gemmi %s, numpy %s)."
          % (gemmi.__version__, np.__version__))
    for name, cell, hm, sites, dmax, amax in STRUCTURES:
        sg = gemmi.find_spacegroup_by_name(hm)
        m = orthogonal(cell)
        print("structure", name)
        print("cell", " ".join("%g" % v for v in cell))
        print("hall", sg.hall)
        for label, x in sites:
            print("site", label, " ".join("%g" % v for v in x))
        print("limits %g %g" % (dmax, amax))
        all_images = [y for _, x in sites for y in images(sg, x)]
        chains = []
        counts = []
        for i, (label, x) in enumerate(sites, start=1):
            xo = np.array(x, dtype=float)
            found = neighbours(m, all_images, xo, dmax)
            print("dist %d %d %s" % (i, len(found), " ".join("%.5f" % d for d in sorted(d for d, _ in found))))
            counts.append(len(found))
            close = [z for d, z in found if d <= amax]
            angles = []
            for p, q in itertools.combinations(close, 2):
                u, v = m @ (p - xo), m @ (q - xo)
                c = np.dot(u, v) / np.linalg.norm(u) / np.linalg.norm(v)
                angles.append(math.degrees(math.acos(max(-1.0, min(1.0, c)))))
            print("angle %d %d %s" % (i, len(angles), " ".join("%.4f" % a for a in sorted(angles))))
            if len(close) >= 1:
                chains.append((xo, close))
        for i, n in enumerate(gemmi_coordination(cell, sg, sites, dmax), start=1):
            assert n == counts[i - 1], (name, i, n, counts[i - 1])
            print("cn %d %d" % (i, n))
        # Torsions of bonded chains a-b-c-d: b a site, a and c two of its close neighbours, d the
        # first close neighbour of c other than b; planar chains and chains with a bond angle
        # within 5 degrees of 0 or 180 (no defined torsion) are left out.
        count = 0
        for xo, close in chains:
            for a, c in itertools.combinations(close, 2):
                around_c = [z for d, z in neighbours(m, all_images, c, amax) if np.abs(z - xo).sum() > 1e-3]
                for d4 in around_c[:1]:
                    pts = [gemmi.Position(*(m @ p)) for p in (a, xo, c, d4)]
                    bends = (bend(m, a, xo, c), bend(m, xo, c, d4))
                    if any(b < 5 or b > 175 for b in bends):
                        continue
                    tau = math.degrees(gemmi.calculate_dihedral(*pts))
                    if abs(abs(tau) - 180) < 1e-3 or abs(tau) < 1e-3:
                        continue
                    print("torsion", " ".join("%.6f" % v for p in (a, xo, c, d4) for v in p), "%.4f" % tau)
                    count += 1
                if count >= 3:
                    break
            if count >= 3:
                break


if __name__ == "__main__":
    main()
