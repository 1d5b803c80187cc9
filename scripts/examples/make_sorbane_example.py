#!/usr/bin/python3
"""Reduction examples for sorbane: equivalent reflections expanded with gemmi's symmetry
operators, perturbed with numpy, written in several reflection-file layouts, and the weighted
merged means computed here independently of the program.

Run: /usr/bin/python3 scripts/examples/make_sorbane_example.py
Writes docs/examples/sorbane/<name>.{hkl,col,...,red} and tests/data/sorbane/<name>_merged.txt."""
import math
import os

import gemmi
import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(ROOT, "docs", "examples", "sorbane")
REFERENCE = os.path.join(ROOT, "tests", "data", "sorbane")
WAVE = 0.8

CASES = [
    ("p212121", "P 21 21 21", (5.1, 6.3, 7.2, 90, 90, 90)),
    ("c2c", "C 1 2/c 1", (9.7, 8.8, 5.3, 90, 105.3, 90)),
]

# Layouts written: format code, file extension, writer.
def line0(n, h, i, s, tth):
    return "%4d%4d%4d%8.2f%8.2f" % (h[0], h[1], h[2], i, s)

def line1(n, h, i, s, tth):
    return "%d %d %d %.2f %.2f" % (h[0], h[1], h[2], i, s)

def line2(n, h, i, s, tth):
    return "%6d%7.3f%7.3f%7.3f%10.2f%10.2f%8.2f%8.2f%8.2f\n   second line of the record" % (
        n, h[0], h[1], h[2], i, s, 10.0, 2.0, 30.0)

def line4(n, h, i, s, tth):
    return "%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f" % (n, h[0], h[1], h[2], i, s, tth, tth / 2, 5.0, 6.0)

def line5(n, h, i, s, tth):
    return "%6d%10.4f%10.4f%10.4f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f" % (n, h[0], h[1], h[2], i, s, tth, tth / 2, 5.0, 6.0)

def line6(n, h, i, s, tth):
    return "%4d%6.2f%6.2f%6.2f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f" % (n, h[0], h[1], h[2], i, s, tth, tth / 2, 5.0, 6.0)

LAYOUTS = [(0, "hk0", line0), (1, "hk1", line1), (2, "fsq", line2), (4, "col", line4), (5, "co5", line5),
           (6, "pd5", line6), (9, "co9", line5)]


def main():
    os.makedirs(EXAMPLES, exist_ok=True)
    os.makedirs(REFERENCE, exist_ok=True)
    rng = np.random.default_rng(54)
    for name, symbol, cellpar in CASES:
        sg = gemmi.SpaceGroup(symbol)
        ops = sg.operations()
        cell = gemmi.UnitCell(*cellpar)
        asu = gemmi.ReciprocalAsu(sg)
        observations = []  # (hkl, I, sigma)
        groups = {}
        absent = 0
        for h in range(-4, 5):
            for k in range(-4, 5):
                for l in range(-4, 5):
                    if (h, k, l) == (0, 0, 0):
                        continue
                    hkl = [h, k, l]
                    if ops.is_systematically_absent(hkl):
                        absent += 1
                        if rng.random() < 0.3:
                            observations.append((tuple(hkl), round(float(rng.uniform(1, 20)), 2), 3.0))
                        continue
                    if rng.random() < 0.45:
                        continue
                    key = tuple(asu.to_asu(hkl, ops)[0])
                    base = groups.setdefault(key, float(rng.uniform(50, 5000)))
                    sigma = round(float(math.sqrt(base) * rng.uniform(0.5, 2.0)), 2)
                    value = round(float(base + rng.normal(0.0, sigma)), 2)
                    observations.append((tuple(hkl), value, sigma))
        order = rng.permutation(len(observations))
        observations = [observations[i] for i in order]
        # Weighted means by 1/sigma^2, the sigma the larger of the mean sigma and the spread.
        members = {}
        absent_read = 0
        for hkl, value, sigma in observations:
            if ops.is_systematically_absent(list(hkl)):
                absent_read += 1
                continue
            members.setdefault(tuple(asu.to_asu(list(hkl), ops)[0]), []).append((value, sigma))
        with open(os.path.join(REFERENCE, name + "_merged.txt"), "w") as out:
            out.write("# %s: h k l of gemmi's asymmetric unit, members, weighted mean, sigma; absences read %d\n"
                      % (symbol, absent_read))
            for key in sorted(members):
                vals = np.array([m[0] for m in members[key]])
                sig = np.array([m[1] for m in members[key]])
                w = (1 / sig**2) / np.sum(1 / sig**2)
                mean = float(np.sum(w * vals))
                ext = float(np.sqrt(np.sum(w * (mean - vals) ** 2)))
                out.write("%4d%4d%4d%4d%14.4f%14.4f\n" % (key + (len(vals), mean, max(float(np.mean(sig)), ext))))
        for code, ext, writer in LAYOUTS:
            with open(os.path.join(EXAMPLES, "%s.%s" % (name, ext)), "w") as out:
                for n, (hkl, value, sigma) in enumerate(observations, start=1):
                    tth = 2 * math.degrees(math.asin(WAVE / (2 * cell.calculate_d(list(hkl)))))
                    out.write(writer(n, hkl, value, sigma, tth) + "\n")
            with open(os.path.join(EXAMPLES, "%s_%d.red" % (name, code)), "w") as out:
                out.write("Reduction of the %s example, layout %d\n" % (name, code))
                out.write("INPFIL %s.%s\n" % (name, ext))
                out.write("OUTFIL %s_%d\n" % (name, code))
                out.write("CELL %s\n" % " ".join("%g" % c for c in cellpar))
                out.write("WAVE %g\n" % WAVE)
                out.write("SPGR %s\n" % symbol)
                out.write("HKL_T %d\n" % code)


if __name__ == "__main__":
    main()
