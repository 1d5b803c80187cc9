#!/usr/bin/python3
"""Indexing input files (.prv) of published structures, for the tests of the indexing program.

For each structure the allowed reflections of its space group (systematic absences from gemmi)
give the d-spacings; the first lines (distinct d, lines closer than 0.03 degree merged) become
2-theta positions for Cu K-alpha1 (1.540598 A) with a fixed-seed Gaussian noise of 0.01 degree
and a zero-point shift of +0.05 degree (the EXACT lists: neither). Each file's header comment names
its cell and group. The TRICLINIC structures give two lists each over the volume range 0-1000 A^3,
one with the noise and the shift (name_noisy) and one with neither (name_plain). The SPLIT lists
are made the same way from a conventional cell, but only lines of one d-spacing are merged, so
that a close doublet (low albite's 0 0 1 and 0 2 0, 0.029 degree apart) stays two lines.

Regenerate with:  /usr/bin/python3 scripts/reference/make_pravik_reference.py tests/data/indexing
"""
import math
import os
import random
import sys

import gemmi

WAVE = 1.540598
NOISE = 0.01
SHIFT = 0.05

# name, space group, a, b, c, alpha, beta, gamma, crystal-system switches JC JT JH JO JM JTR
STRUCTURES = [
    ("nacl", "F m -3 m", 5.6402, 5.6402, 5.6402, 90, 90, 90, "1 0 0 0 0 0"),
    ("si", "F d -3 m", 5.43102, 5.43102, 5.43102, 90, 90, 90, "1 0 0 0 0 0"),
    ("srtio3", "P m -3 m", 3.905, 3.905, 3.905, 90, 90, 90, "1 0 0 0 0 0"),
    ("rutile", "P 42/m n m", 4.5937, 4.5937, 2.9587, 90, 90, 90, "1 1 1 0 0 0"),
    ("anatase", "I 41/a m d :1", 3.7845, 3.7845, 9.5143, 90, 90, 90, "1 1 1 0 0 0"),
    ("batio3", "P 4 m m", 3.9945, 3.9945, 4.0335, 90, 90, 90, "1 1 1 0 0 0"),
    ("zinc", "P 63/m m c", 2.6649, 2.6649, 4.9468, 90, 90, 120, "1 1 1 0 0 0"),
    ("wurtzite", "P 63 m c", 3.2498, 3.2498, 5.2066, 90, 90, 120, "1 1 1 0 0 0"),
    ("graphite", "P 63/m m c", 2.464, 2.464, 6.711, 90, 90, 120, "1 1 1 0 0 0"),
    ("catio3", "P n m a", 5.4423, 7.6401, 5.3796, 90, 90, 90, "1 1 1 1 0 0"),
    ("baddeleyite", "P 1 21/c 1", 5.1505, 5.2116, 5.3173, 90, 99.23, 90, "0 0 0 0 1 0"),
    ("paracetamol", "P 1 21/a 1", 12.872, 9.370, 7.085, 90, 115.9, 90, "0 0 0 0 1 0"),
    # paracetamol monomethanolate, the cell of tests/data/pelgrin/paracetamol_monomethanolate.cif
    ("paracetamol_methanolate", "P 1 21/n 1", 4.5039, 10.5391, 17.048, 90, 96.399, 90, "0 0 0 0 1 0"),
    ("tei", "P -1", 9.958, 7.992, 8.212, 104.37, 90.13, 102.89, "0 0 0 0 0 1"),
    ("kyanite", "P -1", 7.1262, 7.852, 5.5724, 89.99, 101.11, 106.03, "0 0 0 0 0 1"),
]

# Lines without noise and without zero error, searched with the zero-point search on (the shift
# it proposes from chance near-ratios is wrong), in the volume range of the cell: low albite's
# reduced primitive cell (C -1 conventional), name, group, cell, switches, line count, VOLMAX.
EXACT = [
    ("albite_exact", "P -1", 7.159, 7.438, 7.717, 115.04, 107.27, 100.51, "0 0 0 0 0 1", 22, 340),
]

# Published triclinic cells, each listed with and without noise and shift over 0-1000 A^3: low
# albite's reduced primitive cell (C -1 conventional), kyanite, and chalcanthite (Varghese & Maslen,
# Acta Cryst. B41 (1985) 184); name, group, cell, line count.
TRICLINIC = [
    ("albite", "P -1", 7.159, 7.438, 7.717, 115.04, 107.27, 100.51, 22),
    ("kyanite", "P -1", 7.1262, 7.852, 5.5724, 89.99, 101.11, 106.03, 22),
    ("chalcanthite", "P -1", 6.1130, 10.7121, 5.9576, 97.578, 107.173, 77.560, 22),
]

# Conventional cells whose lists keep close doublets split (lines merged only within 0.001
# degree): low albite, C -1 (its primitive cell is the albite above, 332.2 A^3); name, group,
# cell, line count.
SPLIT = [
    ("low_albite", "C -1", 8.142, 12.785, 7.159, 94.19, 116.61, 87.68, 22),
]

# Structures whose zero point is refined with the cell rather than searched first: the pairs of
# lines of alpha-TeI suggest a second, wrong shift whose pass would scan every triclinic window.
REFINED_ZERO_ONLY = {"tei"}


def lines_of(group, cell, count, merge=0.03):
    ops = gemmi.SpaceGroup(group).operations()
    limit = 12
    tt = []
    for h in range(-limit, limit + 1):
        for k in range(-limit, limit + 1):
            for l in range(-limit, limit + 1):
                if (h, k, l) == (0, 0, 0) or ops.is_systematically_absent([h, k, l]):
                    continue
                s = WAVE / (2.0 * cell.calculate_d([h, k, l]))
                if s < math.sin(math.radians(70.0)):
                    tt.append(2.0 * math.degrees(math.asin(s)))
    tt.sort()
    merged = []
    for x in tt:
        if merged and x - merged[-1][-1] < merge:
            merged[-1].append(x)
        else:
            merged.append([x])
    return [sum(m) / len(m) for m in merged][:count]


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, group, a, b, c, al, be, ga, switches in STRUCTURES:
        rng = random.Random(name)
        cell = gemmi.UnitCell(a, b, c, al, be, ga)
        tt = lines_of(group, cell, 25)
        n = min(20, len(tt))
        with open(os.path.join(folder, name + ".prv"), "w") as f:
            f.write("# %s, %s, a b c %.5f %.5f %.5f, angles %g %g %g\n" % (name, group, a, b, c, al, be, ga))
            f.write("# 2-theta for %.6f A with %.2f deg noise and a zero shift of %+.2f deg\n" % (WAVE, NOISE, SHIFT))
            f.write("! DATA FILE: %s.dat\n! INSTRM:  0\n! WAVE: %.6f %.6f 0.5\n" % (name, WAVE, 1.544390))
            f.write("%s (simulated lines)\n" % name)
            f.write("%d 2 %s ! N,ITYPE,JC,JT,JH,JO,JM,JTR\n" % (n, switches))
            f.write("20 20 20 0 %d 90 125 ! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX\n" % (1500 if cell.volume > 600 else 1000))
            f.write("%.6f 0 0 0 ! WAVE,POIMOL,DENS,DELDEN\n" % WAVE)
            f.write("0.03 10.0 0 %d 1 0 0 ! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, PRAVIK06_OPTION, ISUP\n"
                    % (0 if name in REFINED_ZERO_ONLY else 1))
            for x in tt:
                f.write("%10.4f\n" % (x + SHIFT + rng.gauss(0.0, NOISE)))


def write_exact(folder):
    for name, group, a, b, c, al, be, ga, switches, count, volmax in EXACT:
        tt = lines_of(group, gemmi.UnitCell(a, b, c, al, be, ga), count)
        with open(os.path.join(folder, name + ".prv"), "w") as f:
            f.write("# %s, %s, a b c %.5f %.5f %.5f, angles %g %g %g\n" % (name, group, a, b, c, al, be, ga))
            f.write("# 2-theta for %.6f A without noise and without zero shift\n" % WAVE)
            f.write("! DATA FILE: %s.dat\n! INSTRM:  0\n! WAVE: %.6f %.6f 0.5\n" % (name, WAVE, 1.544390))
            f.write("%s (simulated lines)\n" % name)
            f.write("%d 2 %s ! N,ITYPE,JC,JT,JH,JO,JM,JTR\n" % (len(tt), switches))
            f.write("20 20 20 0 %d 90 125 ! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX\n" % volmax)
            f.write("%.6f 0 0 0 ! WAVE,POIMOL,DENS,DELDEN\n" % WAVE)
            f.write("0.03 10.0 0 1 1 0 0 ! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, PRAVIK06_OPTION, ISUP\n")
            for x in tt:
                f.write("%10.4f\n" % x)


def write_triclinic(folder):
    for name, group, a, b, c, al, be, ga, count, merge in [t + (0.03,) for t in TRICLINIC] + [
            t + (0.001,) for t in SPLIT]:
        tt = lines_of(group, gemmi.UnitCell(a, b, c, al, be, ga), count, merge)
        for kind, noise, shift in (("noisy", NOISE, SHIFT), ("plain", 0.0, 0.0)):
            rng = random.Random(name)
            with open(os.path.join(folder, "%s_%s.prv" % (name, kind)), "w") as f:
                f.write("# %s, %s, a b c %.5f %.5f %.5f, angles %g %g %g\n" % (name, group, a, b, c, al, be, ga))
                f.write("# 2-theta for %.6f A with %.2f deg noise and a zero shift of %+.2f deg\n" % (WAVE, noise, shift))
                f.write("! DATA FILE: %s_%s.dat\n! INSTRM:  0\n! WAVE: %.6f %.6f 0.5\n" % (name, kind, WAVE, 1.544390))
                f.write("%s (simulated lines)\n" % name)
                f.write("%d 2 0 0 0 0 0 1 ! N,ITYPE,JC,JT,JH,JO,JM,JTR\n" % len(tt))
                f.write("20 20 20 0 1000 90 125 ! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX\n")
                f.write("%.6f 0 0 0 ! WAVE,POIMOL,DENS,DELDEN\n" % WAVE)
                f.write("0.03 10.0 0 1 1 0 0 ! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, PRAVIK06_OPTION, ISUP\n")
                for x in tt:
                    f.write("%10.4f\n" % (x + shift + rng.gauss(0.0, noise) if noise > 0 else x))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/data/indexing")
    write_exact(sys.argv[1] if len(sys.argv) > 1 else "tests/data/indexing")
    write_triclinic(sys.argv[1] if len(sys.argv) > 1 else "tests/data/indexing")
