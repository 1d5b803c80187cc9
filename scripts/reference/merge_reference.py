#!/usr/bin/python3
"""Reference for the merging of equivalent reflections, computed independently with numpy.

Run: /usr/bin/python3 scripts/reference/merge_reference.py > tests/data/merge_reference.txt

A cubic cell (a = 5 A, point group m-3m with Friedel's law) and a fixed pseudo-random set of
observations: each unique reflection is observed one to four times under different
equivalent indices. Equivalence is decided here by the sorted absolute indices, which is the
orbit of m-3m; the weighted mean uses weights 1/sigma^2, the spread V the normalised weights,
sigma of the mean max(sum of the members' sigmas / max(1, n - 1), sqrt(V)); R-internal and
R-weighted run over the groups of two or more members.

Output: "obs h k l c1 c2 I sigma s" lines (the input, as a Fourier reflection file holds
them), then "group h k l n mean sigma" per unique reflection (indices sorted descending by
magnitude), then "totals n N Neq Rint Rw avg_sigma".
"""
import itertools
import numpy as np

rng = np.random.default_rng(20261219)
a = 5.0
uniques = [(1, 0, 0), (1, 1, 0), (1, 1, 1), (2, 0, 0), (2, 1, 0), (2, 1, 1), (2, 2, 0), (3, 0, 0),
           (2, 2, 1), (3, 1, 0), (3, 1, 1), (2, 2, 2), (3, 2, 0), (3, 2, 1), (4, 0, 0), (3, 3, 1)]
obs = []
for u in uniques:
    images = sorted({tuple(s * v for s, v in zip(signs, perm))
                     for perm in itertools.permutations(u)
                     for signs in itertools.product((1, -1), repeat=3)})
    count = int(rng.integers(1, 5))
    picks = rng.choice(len(images), size=count, replace=False)
    true_i = float(rng.uniform(50.0, 5000.0))
    s = round(np.sqrt(sum(x * x for x in u)) / (2.0 * a), 6)
    for p in picks:
        sig = round(float(rng.uniform(0.02, 0.08)) * true_i, 3)
        value = round(true_i + float(rng.normal(0.0, sig)), 3)
        obs.append((images[p], round(float(rng.uniform(1, 90)), 3), round(float(rng.uniform(0, 360)), 3), value, sig, s))

for (h, k, l), c1, c2, i, sg, s in obs:
    print(f"obs {h} {k} {l} {c1:.3f} {c2:.3f} {i:.3f} {sg:.3f} {s:.6f}")

def key(hkl):
    return tuple(sorted((abs(x) for x in hkl), reverse=True))

groups = {}
for o in obs:
    groups.setdefault(key(o[0]), []).append(o)
A = B = C = D = 0.0
neq = 0
sum_sigma = 0.0
for kk in sorted(groups, key=lambda t: (t[0] ** 2 + t[1] ** 2 + t[2] ** 2, t)):
    members = groups[kk]
    I = np.array([m[3] for m in members])
    sg = np.array([m[4] for m in members])
    w = 1.0 / sg ** 2
    W = w.sum()
    mean = float((w * I).sum() / W)
    V = float((w / W * (mean - I) ** 2).sum())
    sigma = max(float(sg.sum()) / max(1, len(members) - 1), np.sqrt(V))
    sum_sigma += sigma
    print(f"group {kk[0]} {kk[1]} {kk[2]} {len(members)} {mean:.4f} {sigma:.4f}")
    if len(members) >= 2:
        neq += len(members)
        A += float(np.abs(mean - I).sum())
        B += float(I.sum())
        C += float(((I / sg) ** 2).sum() / W)
        D += float(((mean - I) ** 2 / (sg ** 2 * W)).sum())
rint = 100.0 * A / max(1.0, B)
rw = 100.0 * np.sqrt(D / max(1.0, C))
print(f"totals {len(obs)} {len(groups)} {neq} {rint:.4f} {rw:.4f} {sum_sigma / len(groups):.4f}")
