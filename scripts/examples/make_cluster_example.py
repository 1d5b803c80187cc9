#!/usr/bin/python3
"""Neutron powder integrated intensities of NaCl peak clusters, simulated independently of the suite.

Run: /usr/bin/python3 scripts/examples/make_cluster_example.py docs/examples

Structure factors come from gemmi (neutron scattering lengths, in fm; the suite holds them in
1e-12 cm, so its |F|^2 is gemmi's divided by 100). Every unique reflection of Fm-3m up to
2theta = 150 degrees at lambda = 1.2 A is taken with its multiplicity m in m-3m, and reflections
closer than 0.6 degrees in 2theta form one cluster (this joins the coincident pairs 333/511,
600/442, 711/551, ...). A cluster's intensity is
    I = S * sum_i m_i A(theta_i) |F_i|^2 / (sin theta_i sin 2theta_i)
with the cylinder absorption A = exp(-(1.7133 - 0.0368 sin^2) muR + (0.0927 + 0.375 sin^2) muR^2),
muR = 0.3, S = 0.8 and B(Na) = 0.6, B(Cl) = 0.5; sigma = 0.01 I + 0.05, no noise. Writes
nacl_clusters.int (iPow 2: the members of a cluster carry -1, its last reflection the cluster's
intensity) and tests/data/nacl_clusters_exact.txt (h k l of each cluster's last reflection, the
cluster's size and I).
"""
import math
import sys
from itertools import permutations, product

from nacl_simulation import A, NaCl, unique_reflections

LAMBDA = 1.2
SCALE = 0.8
MUR = 0.3
JOIN = 0.6  # degrees


def multiplicity(h, k, l):
    return len({p for q in permutations((h, k, l)) for p in product(*[(x, -x) for x in q])})


def main(folder):
    nacl = NaCl()
    refl = []
    for h, k, l in unique_reflections(12):
        s = math.sqrt(h * h + k * k + l * l) / (2 * A)
        if s * LAMBDA >= math.sin(math.radians(75.0)):
            continue
        theta = math.asin(s * LAMBDA)
        q = math.sin(theta) ** 2
        absorption = math.exp(-(1.7133 - 0.0368 * q) * MUR + (0.0927 + 0.375 * q) * MUR ** 2)
        lp = absorption / (math.sin(theta) * math.sin(2 * theta))
        f2 = nacl.f2((h, k, l))
        refl.append((2 * math.degrees(theta), (h, k, l), SCALE * multiplicity(h, k, l) * lp * f2))
    refl.sort()
    clusters = []
    for tt, hkl, i in refl:
        if clusters and tt - clusters[-1][-1][0] < JOIN:
            clusters[-1].append((tt, hkl, i))
        else:
            clusters.append([(tt, hkl, i)])
    with open(f"{folder}/nacl_clusters.int", "w") as out:
        out.write("NaCl, neutron powder integrated intensities of peak clusters simulated with gemmi (S = 0.8)\n")
        out.write("(3i4,2f13.4,i3,4f8.4)\n")
        out.write("!  Lambda  Itypdata  iPow     muR\n")
        out.write(f"{LAMBDA:8.4f}{0:8d}{2:8d}{MUR:10.5f}\n")
        for c in clusters:
            for _, (h, k, l), _ in c[:-1]:
                out.write(f"{h:4d}{k:4d}{l:4d}{-1.0:13.4f}{1.0:13.4f}{1:3d}\n")
            total = sum(i for _, _, i in c)
            h, k, l = c[-1][1]
            out.write(f"{h:4d}{k:4d}{l:4d}{total:13.4f}{0.01 * total + 0.05:13.4f}{1:3d}\n")
    with open(f"{folder}/../../tests/data/nacl_clusters_exact.txt", "w") as out:
        out.write("# h k l (last reflection of the cluster) size I of NaCl clusters (scripts/examples/make_cluster_example.py)\n")
        for c in clusters:
            h, k, l = c[-1][1]
            out.write(f"{h} {k} {l} {len(c)} {sum(i for _, _, i in c):.6f}\n")
    print(len(refl), "reflections in", len(clusters), "clusters")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "docs/examples")
