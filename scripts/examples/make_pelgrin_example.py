#!/usr/bin/python3
"""Observed G(r) of Pelgrin's refinement example: fcc nickel (a = 3.524 A, Biso 0.4, X-rays)
on 1.5-20 A, scaled by 0.8, damped with Qdamp 0.03 and with Gaussian noise of sigma 0.02 (seeded),
written as an XYSIGMA file. The pair sum is that of scripts/reference/make_pelgrin_gr_reference.py.

Regenerate with:  /usr/bin/python3 scripts/examples/make_pelgrin_example.py
"""
import math
import os

import numpy as np
from ase.neighborlist import neighbor_list
from ase.spacegroup import crystal

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "examples", "pelgrin", "ni_obs.gr")
SCALE, QDAMP, A, BISO, SIGMA = 0.8, 0.03, 3.524, 0.4, 0.02


def main():
    ni = crystal("Ni", [(0, 0, 0)], spacegroup=225, cellpar=[A, A, A, 90, 90, 90])
    r = 1.5 + 0.01 * np.arange(1851)
    i, j, d = neighbor_list("ijd", ni, r[-1] + 3.0)
    h = 2.35482 * math.sqrt(2 * BISO / (8 * math.pi ** 2))
    g = np.zeros_like(r)
    for dk in d:
        g += (0.93943727 / h) * np.exp(-2.7725887 * (r - dk) ** 2 / h ** 2)
    n = len(ni)
    g = g / (n * r) - 4 * math.pi * n / ni.get_volume() * r
    g *= SCALE * np.exp(-0.5 * (QDAMP * r) ** 2)
    g += np.random.default_rng(20261219).normal(0.0, SIGMA, g.size)
    with open(OUT, "w") as out:
        out.write("! fcc Ni, scale %.2f, Qdamp %.3f, a %.3f, noise %.3f: scripts/examples/make_pelgrin_example.py\n"
                  % (SCALE, QDAMP, A, SIGMA))
        out.write("!     r          G(r)        sigma\n")
        for rk, gk in zip(r, g):
            out.write("%8.3f %14.6f %10.4f\n" % (rk, gk, SIGMA))


if __name__ == "__main__":
    main()
