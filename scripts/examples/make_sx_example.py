#!/usr/bin/python3
"""Single-crystal neutron data of NaCl simulated independently of the suite.

Run: /usr/bin/python3 scripts/examples/make_sx_example.py docs/examples

Structure factors come from gemmi (neutron scattering lengths of Sears, in fm; the suite holds
them in 1e-12 cm, so its |F|^2 is gemmi's divided by 100). The observed intensities are
    I = S * y * |F|^2,   y = (1 + 0.001 Ext1 lambda^3 |F|^2 / sin 2theta)^(-1/2)
(isotropic Shelx-like extinction) with S = 2.5 and Ext1 = 8.0 at lambda = 1.2 A, plus Gaussian
noise of sigma = 0.01 I + 0.02 (fixed seed). Writes nacl_sx.int: every unique reflection of
Fm-3m with sin(theta)/lambda up to 0.75, and for a few of them a second, equivalent
observation; nacl_sx_half.int: the unique reflections with 10 % lambda/2 contamination,
I = S (y |F(h)|^2 + 0.1 y2 |F(2h)|^2), y2 the extinction of 2h at lambda/2; and
nacl_sx_groups.int: nacl_sx.int with each equivalent pair given as one observation group.
"""
import math
import sys

import numpy as np

from nacl_simulation import A, NaCl, extinction, unique_reflections

LAMBDA = 1.2
SCALE = 2.5
EXT1 = 8.0
HALF = 0.1


def main(folder):
    nacl = NaCl()
    rng = np.random.default_rng(35)
    rows = []
    half = []
    exact = []
    for h, k, l in unique_reflections(8):
        s = math.sqrt(h * h + k * k + l * l) / (2 * A)
        if s > 0.75:
            continue
        f2 = nacl.f2((h, k, l))
        theta = math.asin(s * LAMBDA)
        y = extinction(EXT1, LAMBDA, f2, 2 * theta)
        i_true = SCALE * y * f2
        sig = 0.01 * i_true + 0.02
        exact.append(((h, k, l), i_true))
        for idx in ([(h, k, l)] + ([(k, h, -l)] if (h + k + l) % 3 == 0 else [])):
            rows.append((idx, i_true + rng.normal(0, sig), sig))
        # The same reflection with 10 % of the half wavelength: (2h 2k 2l) at lambda/2.
        f2h = nacl.f2((2 * h, 2 * k, 2 * l))
        y2 = extinction(EXT1, LAMBDA / 2, f2h, 2 * theta)
        i_half = SCALE * (y * f2 + HALF * y2 * f2h)
        sig_half = 0.01 * i_half + 0.02
        half.append(((h, k, l), i_half + rng.normal(0, sig_half), sig_half))
    # Half-wavelength contamination x = 0.1: the reflection 2h is seen at lambda/2 on the same
    # angle, with its own extinction (lambda^3 one eighth).
    with open(f"{folder}/nacl_sx.int", "w") as out:
        out.write("NaCl, neutron single-crystal intensities simulated with gemmi (S = 2.5, Ext1 = 8.0)\n")
        out.write("(3i4,2f13.4,i3,4f8.4)\n")
        out.write("!  Lambda  Itypdata  iPow\n")
        out.write(f"{LAMBDA:8.4f}{0:8d}{0:8d}\n")
        for (h, k, l), i, sg in rows:
            out.write(f"{h:4d}{k:4d}{l:4d}{i:13.4f}{sg:13.4f}{1:3d}\n")


    with open(f"{folder}/nacl_sx_half.int", "w") as out:
        out.write("NaCl, the same crystal with 10 % of lambda/2 (x-Lambda/2 = 0.1)\n")
        out.write("(3i4,2f13.4,i3,4f8.4)\n")
        out.write(f"{LAMBDA:8.4f}{0:8d}{0:8d}\n")
        for (h, k, l), i, sg in half:
            out.write(f"{h:4d}{k:4d}{l:4d}{i:13.4f}{sg:13.4f}{1:3d}\n")
    # Two phases of one pattern with the same contaminated data, the second in reverse order
    # (nacl_sx_two.pcr): the lambda/2 companions of both phases need slots of their own.
    for name, order in (("nacl_sx_two1.hkl", half), ("nacl_sx_two2.hkl", half[::-1])):
        with open(f"{folder}/{name}", "w") as out:
            out.write("NaCl, 10 % of lambda/2\n")
            out.write("(3i4,2f13.4,i3,4f8.4)\n")
            out.write(f"{LAMBDA:8.4f}{0:8d}{0:8d}\n")
            for (h, k, l), i, sg in order:
                out.write(f"{h:4d}{k:4d}{l:4d}{i:13.4f}{sg:13.4f}{1:3d}\n")
    # The equivalent pairs as observation groups of a twinned crystal (iPow 1): the first of a
    # pair carries -1, the second the sum of both with the combined sigma.
    with open(f"{folder}/nacl_sx_groups.int", "w") as out:
        out.write("NaCl, equivalent pairs observed together (iPow 1)\n")
        out.write("(3i4,2f13.4,i3,4f8.4)\n")
        out.write(f"{LAMBDA:8.4f}{0:8d}{1:8d}\n")
        j = 0
        while j < len(rows):
            (idx, i, sg) = rows[j]
            if j + 1 < len(rows) and sorted(map(abs, rows[j + 1][0])) == sorted(map(abs, idx)):
                (idx2, i2, sg2) = rows[j + 1]
                out.write(f"{idx[0]:4d}{idx[1]:4d}{idx[2]:4d}{-1.0:13.4f}{1.0:13.4f}{1:3d}\n")
                out.write(f"{idx2[0]:4d}{idx2[1]:4d}{idx2[2]:4d}{i + i2:13.4f}{math.hypot(sg, sg2):13.4f}{1:3d}\n")
                j += 2
            else:
                out.write(f"{idx[0]:4d}{idx[1]:4d}{idx[2]:4d}{i:13.4f}{sg:13.4f}{1:3d}\n")
                j += 1


    # The noise-free intensities, the reference of the simulation mode (Cry 4).
    with open(f"{folder}/../../tests/data/nacl_sx_exact.txt", "w") as out:
        out.write("# h k l I = S y |F|^2 of NaCl (scripts/examples/make_sx_example.py, gemmi structure factors)\n")
        for (h, k, l), i in exact:
            out.write(f"{h} {k} {l} {i:.6f}\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "docs/examples")
