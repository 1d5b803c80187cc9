#!/usr/bin/python3
"""Polarised-neutron flipping ratios of a cubic ferromagnet, simulated independently of the suite.

Run: /usr/bin/python3 scripts/examples/make_flipping_example.py

The crystal: P m -3 m, a = 4.0 A, Fe3+ at (0 0 0) and O at (1/2 1/2 1/2), B = 0.35 and 0.55 A^2,
moments along the field (the c axis). With s = sin(theta)/lambda and T(B) = exp(-B s^2):
    FN = b_Fe T(B_Fe) + b_O T(B_O) (-1)^(h+k+l)     (b from gemmi's neutron table, in 1e-12 cm)
    FM = S p f(s) T(B_Fe),   f(s) = c0 <j0>(s) + c2 <j2>(s)
with p = 0.26954 (1e-12 cm per Bohr magneton), <j0> and <j2> of Fe3+ from the published
exponential-sum fits (scripts/generate/tables/magnetic_form_factors.tsv), S = 1.0, c0 = 1.0, c2 = 0.6.
q = sin^2(alpha) = 1 - l^2/(h^2+k^2+l^2) for the field along c, and the flipping ratio without
extinction is
    R = (FN^2 + q FM^2 + 2 P+ q FN FM) / (FN^2 + q FM^2 - 2 P- q FN FM)
with the beam polarisations P+ = 0.95 and P- = 0.93. Observed ratios get Gaussian noise of
sigma = 0.01 R + 0.005 (fixed seed). The control files are written by hand: docs/examples/fr_fe.pcr
starts from S = 0.8 and c2 = 0.0 (Sc1 and c2 refined), fr_fe_sim.pcr calculates the ratios of the
true model with the UB matrix below (Cry 4). Writes:
  docs/examples/fr_fe.int      q given on every record (no UB matrix)
  docs/examples/fr_fe_ub.int   the same observations with UB = diag(1/a) (q computed by the reader)
  tests/data/fr_fe_exact.txt   h k l q R (noise-free) of the true model
"""
import csv
import math
import os

import gemmi
import numpy as np

A = 4.0
LAMBDA = 0.84
B_FE, B_O = 0.35, 0.55
SCALE, C0, C2 = 1.0, 1.0, 0.6
PP, PM = 0.95, 0.93
P_MAG = 0.26954
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def radial_integrals():
    table = {}
    path = os.path.join(ROOT, "scripts", "generate", "tables", "magnetic_form_factors.tsv")
    with open(path) as f:
        for row in csv.DictReader((line for line in f if not line.startswith("#")), delimiter="\t"):
            if row["ion"] == "Fe" and row["charge"] == "3":
                table[int(row["order"])] = [float(row[c]) for c in ("A", "a", "B", "b", "C", "c", "D")]
    return table


def j_of(c, s2, order):
    v = c[0] * math.exp(-c[1] * s2) + c[2] * math.exp(-c[3] * s2) + c[4] * math.exp(-c[5] * s2) + c[6]
    return v if order == 0 else s2 * v


def main():
    j = radial_integrals()
    b_fe = gemmi.Element("Fe").neutron92.calculate_sf(0.0) / 10.0
    b_o = gemmi.Element("O").neutron92.calculate_sf(0.0) / 10.0
    rng = np.random.default_rng(1035)
    rows = []
    for h in range(0, 6):
        for k in range(0, 6):
            for l in range(0, 6):
                n2 = h * h + k * k + l * l
                if h + k == 0:
                    continue  # q = 0 on the field axis: ratio 1
                s2 = n2 / (4 * A * A)
                if math.sqrt(s2) > 0.7:
                    continue
                q = 1.0 - l * l / n2
                fn = b_fe * math.exp(-B_FE * s2) + b_o * math.exp(-B_O * s2) * (-1) ** (h + k + l)
                ff = C0 * j_of(j[0], s2, 0) + C2 * j_of(j[2], s2, 2)
                fm = SCALE * P_MAG * ff * math.exp(-B_FE * s2)
                num = fn * fn + q * fm * fm + 2 * PP * q * fn * fm
                den = fn * fn + q * fm * fm - 2 * PM * q * fn * fm
                r = num / den
                sig = 0.01 * r + 0.005
                rows.append(((h, k, l), q, r, r + rng.normal(0.0, sig), sig))
    examples = os.path.join(ROOT, "docs", "examples")
    for name, ub in (("fr_fe.int", False), ("fr_fe_ub.int", True)):
        with open(os.path.join(examples, name), "w") as out:
            out.write("Fe3+ O cubic ferromagnet, flipping ratios simulated independently (S 1.0, <j2> weight 0.6)\n")
            out.write("(3i4,2f13.4,i3,5f8.4)\n")
            out.write("!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat  Ext_Kind  Nuc_SF\n")
            out.write(f"{LAMBDA:8.4f}{2:8d}{0:8d}{PP:10.5f}{PM:10.5f}{1 if ub else 0:5d}{0:5d}{0:5d}\n")
            if ub:
                for i in range(3):
                    out.write("".join(f"{(1.0 / A if c == i else 0.0):9.4f}" for c in range(3)) + "\n")
            for (h, k, l), q, _, ro, sig in rows:
                tail = "" if ub else f"{q:8.4f}"
                out.write(f"{h:4d}{k:4d}{l:4d}{ro:13.4f}{sig:13.4f}{1:3d}{tail}\n")
    with open(os.path.join(ROOT, "tests", "data", "fr_fe_exact.txt"), "w") as out:
        out.write("# h k l q R of the Fe3+ O ferromagnet (scripts/examples/make_flipping_example.py)\n")
        for (h, k, l), q, r, _, _ in rows:
            out.write(f"{h} {k} {l} {q:.6f} {r:.6f}\n")
    print(len(rows), "reflections; b_Fe", b_fe, "b_O", b_o)


if __name__ == "__main__":
    main()
