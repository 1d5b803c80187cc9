#!/usr/bin/python3
"""Neutron integrated intensities of magnetic satellites, for the magnetic annealing example.

Run: /usr/bin/python3 scripts/examples/make_magnetic_annealing_example.py docs/examples [magnetic_form_factors.tsv]

An orthorhombic cell (a = 5.0, b = 5.8, c = 6.6 A) with one Mn2+ at the origin and a collinear
antiferromagnetic order of propagation vector k = (1/2, 0, 0): the moment m = (2.40, 0, -3.10) Bohr
magnetons along a and c, reversed from one cell to the next along a. The satellites H = h + k are
calculated here, independently of the suite:
  F_M = p f(s) exp(-B s^2) m_perp,  p = 0.2695E-12 cm per Bohr magneton,
f the <j0> form factor of Mn2+ (Brown, International Tables Vol. C, 4.4.5, from
scripts/generate/tables/magnetic_form_factors.tsv), B = 0.4, m_perp the part of m perpendicular to H.
The observed intensities are I = S |F_M|^2 with S = 1 (no extinction), plus Gaussian noise of sigma
= 0.003 I + 0.0002 (fixed seed). One satellite of each pair +H, -H (equal intensities) is written,
up to sin(theta)/lambda = 0.5 with 1.2 A neutrons; (h+1/2, k, l) and (h+1/2, k, -l) differ unless
the moment lies along an axis, so the relative sign of the two components is fixed by the data.
The moment is found up to its overall sign (the time reversal of the whole structure).
"""
import math
import os
import sys

import numpy as np

CELL = (5.0, 5.8, 6.6)
LAMBDA = 1.2
SCALE = 1.0
MOMENT = np.array([2.40, 0.0, -3.10])
K = np.array([0.5, 0.0, 0.0])
B_MAG = 0.40
P_MAG = 0.2695  # 1E-12 cm per Bohr magneton
SMAX = 0.5


def j0_mn2(table_path):
    for line in open(table_path):
        w = line.rstrip("\n").split("\t")
        if w[0] == "Mn" and w[1] == "2" and w[2] == "0":
            a_, a, b_, b, c_, c, d = (float(x) for x in w[3:10])
            return lambda s: a_ * math.exp(-a * s * s) + b_ * math.exp(-b * s * s) + c_ * math.exp(-c * s * s) + d
    raise SystemExit("no <j0> of Mn2+ in " + table_path)


def rows(form_factor):
    rng = np.random.default_rng(3622)
    out = []
    seen = set()
    for h in range(-6, 6):
        for k in range(-7, 8):
            for l in range(-8, 9):
                hk = np.array([h, k, l], float) + K
                key = tuple(np.round(hk * 2).astype(int))
                if tuple(-x for x in key) in seen:
                    continue
                q = hk / np.array(CELL)  # Cartesian scattering vector (1/d) of the orthogonal cell
                s = 0.5 * np.linalg.norm(q)
                if s > SMAX:
                    continue
                seen.add(key)
                u = q / np.linalg.norm(q)
                mperp = MOMENT - (u @ MOMENT) * u
                fm = P_MAG * form_factor(s) * math.exp(-B_MAG * s * s)
                i_true = SCALE * fm * fm * float(mperp @ mperp)
                sig = 0.003 * i_true + 0.0002
                out.append(((h, k, l), i_true + rng.normal(0, sig), sig))
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "docs/examples"
    table = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "generate", "tables", "magnetic_form_factors.tsv")
    with open(os.path.join(folder, "sa_mag.int"), "w") as out:
        out.write("Mn2+ antiferromagnet k = (1/2 0 0), moment in the a-c plane, satellites simulated with numpy (S = 1)\n")
        out.write("(4i4,2f13.5,i3,3f8.4)\n")
        out.write("!  Lambda  Itypdata  iPow\n")
        out.write(f"{LAMBDA:8.4f}{0:8d}{0:8d}\n")
        out.write("   1\n")
        out.write(f"   1{K[0]:10.5f}{K[1]:10.5f}{K[2]:10.5f}\n")
        for (h, k, l), i, sg in rows(j0_mn2(table)):
            out.write(f"{h:4d}{k:4d}{l:4d}{1:4d}{i:13.5f}{sg:13.5f}{1:3d}{0:8.4f}{0:8.4f}{0:8.4f}\n")


if __name__ == "__main__":
    main()
