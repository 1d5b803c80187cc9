#!/usr/bin/python3
"""Time-of-flight single-crystal neutron data of NaCl simulated independently of the suite.

Run: /usr/bin/python3 scripts/examples/make_tof_sx_example.py docs/examples

Structure factors come from gemmi (neutron scattering lengths, in fm; the suite holds them in
1e-12 cm, so its |F|^2 is gemmi's divided by 100). Every unique reflection of Fm-3m with
d between 0.55 and 2.9 A is seen on a detector at 2theta = 90 or 145 degrees (alternately), at
the wavelength lambda = 2 d sin(theta) of that angle. The observed intensity is
    I = S * a * y * |F|^2,  a = lambda^4 / sin^2(theta),
    y = (1 + 0.001 Ext1 lambda^3 |F|^2 / sin 2theta)^(-1/2)   (isotropic Shelx-like extinction)
with S = 2.5, Ext1 = 8.0, B(Na) = 0.6, B(Cl) = 0.5, sigma = 0.01 I + 0.02, no noise. The records
carry lambda, 2theta, a and the extinction factor 1 (e1 to e4). Writes nacl_tof_sx.int and
tests/data/nacl_tof_sx_exact.txt (h k l lambda 2theta I).
"""
import math
import sys

from nacl_simulation import A, NaCl, extinction, unique_reflections

SCALE = 2.5
EXT1 = 8.0
BANKS = (90.0, 145.0)


def main(folder):
    nacl = NaCl()
    rows = []
    for h, k, l in unique_reflections(12):
        d = A / math.sqrt(h * h + k * k + l * l)
        if d < 0.55 or d > 2.9:
            continue
        two_theta = BANKS[len(rows) % 2]
        theta = math.radians(two_theta / 2)
        lam = 2 * d * math.sin(theta)
        f2 = nacl.f2((h, k, l))
        a = lam ** 4 / math.sin(theta) ** 2
        y = extinction(EXT1, lam, f2, 2 * theta)
        rows.append(((h, k, l), lam, two_theta, a, SCALE * a * y * f2))
    with open(f"{folder}/nacl_tof_sx.int", "w") as out:
        out.write("NaCl, time-of-flight neutron single-crystal intensities simulated with gemmi (S = 2.5, Ext1 = 8.0)\n")
        out.write("(3i4,2f14.5,i3,4f10.5)\n")
        out.write("!  Lambda  Itypdata  iPow\n")
        out.write(f"{0.0:8.4f}{0:8d}{0:8d}\n")
        for (h, k, l), lam, tt, a, i in rows:
            out.write(f"{h:4d}{k:4d}{l:4d}{i:14.5f}{0.01 * i + 0.02:14.5f}{1:3d}{lam:10.5f}{tt:10.5f}{a:10.5f}{1.0:10.5f}\n")
    with open(f"{folder}/../../tests/data/nacl_tof_sx_exact.txt", "w") as out:
        out.write("# h k l lambda 2theta I of NaCl on time-of-flight detectors (scripts/examples/make_tof_sx_example.py)\n")
        for (h, k, l), lam, tt, _, i in rows:
            out.write(f"{h} {k} {l} {lam:.6f} {tt:.3f} {i:.6f}\n")
    print(len(rows), "reflections")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "docs/examples")
