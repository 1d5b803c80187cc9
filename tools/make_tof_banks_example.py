#!/usr/bin/python3
"""Makes the three-bank time-of-flight example in docs/examples: the resolution file
tof_banks.irf (backscattering, 90-degree and low-angle banks, back-to-back exponentials with a
pseudo-Voigt), the control file tof_banks.pcr refining silicon on the three banks from a perturbed
start, and the patterns tof_banks1.dat .. tof_banks3.dat: the true model calculated by tarncon
itself with Poisson counting noise of a fixed seed.

Usage: /usr/bin/python3 tools/make_tof_banks_example.py <path-to-tarncon> docs/examples
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

# Per bank: range, diffractometer constants, angle, instrumental widths and coefficients.
BANKS = [
    dict(tof=(3000.0, 4.0, 15000.0), dtt=(7000.0, -2.0), angle=145.0, sigma=40.0, gamma=2.0,
         alfbe=(0.0, 0.03, 0.6, 0.005)),
    dict(tof=(2500.0, 4.0, 12000.0), dtt=(5200.0, -1.5), angle=90.0, sigma=60.0, gamma=3.0,
         alfbe=(0.0, 0.03, 0.5, 0.008)),
    dict(tof=(2000.0, 5.0, 11000.0), dtt=(2200.0, -1.0), angle=35.0, sigma=120.0, gamma=5.0,
         alfbe=(0.0, 0.03, 0.4, 0.012)),
]

TRUE = dict(zero=(-4.0, -3.0, -2.0), bkg=(180.0, 150.0, 120.0), scale=(200.0, 150.0, 100.0),
            sig1=(0.0, 0.0, 0.0), biso=0.45, a=5.43100)
START = dict(zero=(-2.5, -1.8, -1.0), bkg=(170.0, 140.0, 110.0), scale=(220.0, 135.0, 110.0),
             sig1=(6.0, -6.0, 10.0), biso=0.65, a=5.43180)


def resolution_file():
    lines = ["Three time-of-flight banks of a neutron diffractometer: 145, 90 and 35 degrees"]
    for n, b in enumerate(BANKS, 1):
        lines += ["! Bank %d" % n, "NPROF 9",
                  "TOFRG   %.1f  %.1f  %.1f" % b["tof"],
                  "ZD2TOF     0.0  %.1f  %.1f" % b["dtt"],
                  "TWOTH   %.1f" % b["angle"],
                  "SIGMA      0.0    %.1f   0.0" % b["sigma"],
                  "GAMMA      0.0    %.1f   0.0" % b["gamma"],
                  "ALFBE   %.4f  %.4f  %.4f  %.4f" % b["alfbe"], "END"]
    return "\n".join(lines) + "\n"


def control_file(v, job):
    L = ["Silicon on three time-of-flight banks with one resolution file",
         "NPATT      3       1       1       1 <- Flags for patterns (1:refined, 0: excluded)",
         "W_PAT   1.000   1.000   1.000",
         "!Nph Dum Ias Nre Cry Opt Aut",
         "   1   0   0   0   0   0   0",
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int"]
    for n in (1, 2, 3):
        L.append("  %2d   9   0   0   0   0   0   0   5   0   1   0   0   0  !-> Patt#: %d" % (job, n))
    L += ["!", "!File names of data(patterns) files"]
    L += ["tof_banks%d.dat" % n for n in (1, 2, 3)]
    L.append("!")
    for n in (1, 2, 3):
        L += ["!  Resolution file for Pattern#   %d" % n, "tof_banks.irf"]
    L += ["!Mat Pcr NLI Rpa Sym Sho", "   0   1   0   1   0   0",
          "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana"]
    for n in (1, 2, 3):
        L.append("   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: %d" % n)
    L.append("!")
    for n in (1, 2, 3):
        L += ["!  Bkpos        Wdt    Iabscor for Pattern#  %d" % n, "    5000.000    8.00     1"]
    L += ["!NCY  Eps  R_at  R_an  R_pr  R_gl", " 20  0.0500  1.00  1.00  1.00  1.00"]
    for n, b in enumerate(BANKS, 1):
        L += ["!    TOF-min      <Step>       TOF-max  -> Patt#: %d" % n, "   %.4f      %.4f  %.4f" % b["tof"]]
    L += ["!", "!", "      14    !Number of refined parameters", "!"]
    for n in (1, 2, 3):
        i = n - 1
        L += ["!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# %d" % n,
              "   %7.3f   %5.2f     0.000    0.00     0.000    0.00     0.000    0.00   0" % (v["zero"][i], 50 + 10 * n + 1),
              "!   Background coefficients/codes  for Pattern#  %d  (Polynomial of 6th degree)" % n,
              "     %7.3f       0.000       0.000       0.000       0.000       0.000" % v["bkg"][i],
              "       %5.2f        0.00        0.00        0.00        0.00        0.00" % (80 + 10 * n + 1)]
    L += ["!-------------------------------------------------------------------------------",
          "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00",
          "!-------------------------------------------------------------------------------",
          "Si", "!", "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More",
          "   1   0   0   0   0   0   0        448.3200   0   0",
          "!Contributions (0/1) of this phase to the  3 patterns", " 1 1 1"]
    for n in (1, 2, 3):
        L += ["!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  %d" % n, "   0   9   -1      0      0",
              "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  %d" % n,
              "  0.000  0.000  1.000  1.000  0.000  0.000  0.000"]
    L += ["!", "!", "F d 3 m                  <--Space group symbol",
          "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
          "Si     SI      0.12500  0.12500  0.12500   %7.5f   0.04167   0   0   0    0" % v["biso"],
          "                  0.00     0.00     0.00     51.00      0.00"]
    for n in (1, 2, 3):
        i = n - 1
        L += ["!-------> Profile Parameters for Pattern #  %d" % n,
              "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model",
              " %11.5E   0.0000   0.0000   0.0000   0.0000   0.0000       0" % v["scale"][i],
              "    %8.2f     0.00     0.00     0.00     0.00     0.00" % (10 * n + 1),
              "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model",
              "      0.000    %7.3f      0.000      0.000      0.000      0.000      0.000   0" % v["sig1"][i],
              "       0.00     %6.2f       0.00       0.00       0.00       0.00       0.00" % (110 + 10 * n + 1),
              "!    Gam-2     Gam-1     Gam-0     LStr       LSiz",
              "     0.000     0.000     0.000     0.000     0.000",
              "      0.00      0.00      0.00      0.00      0.00",
              "!     a          b         c        alpha      beta       gamma      #Cell Info",
              "   %8.6f   %8.6f   %8.6f  90.000000  90.000000  90.000000" % (v["a"], v["a"], v["a"]),
              "   41.00000   41.00000   41.00000    0.00000    0.00000    0.00000",
              "!      Pref1      Pref2        alph0       beta0       alph1       beta1",
              "    0.000000    0.000000    0.000000    0.000000    0.000000    0.000000",
              "        0.00        0.00        0.00        0.00        0.00        0.00",
              "!Additional shape parameters",
              "   0.00000    0.00   0.00000    0.00            Shape: Shp1 CShp1 & Shp2 CShp2"]
    L += ["!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", "    3000.000   15000.000       1"]
    return "\n".join(L) + "\n"


def pattern_file(b, counts):
    out = ["%.1f %.1f %.1f  three-bank silicon example" % b["tof"]]
    for i in range(0, len(counts), 10):
        out.append(" ".join(str(int(c)) for c in counts[i:i + 10]))
    return "\n".join(out) + "\n"


def main():
    tarncon, folder = sys.argv[1], sys.argv[2]
    rng = np.random.default_rng(11)
    with tempfile.TemporaryDirectory() as d:
        open(os.path.join(d, "tof_banks.irf"), "w").write(resolution_file())
        open(os.path.join(d, "tof_banks.pcr"), "w").write(control_file(TRUE, -3))
        for n, b in enumerate(BANKS, 1):
            lo, step, hi = b["tof"]
            npts = int(round((hi - lo) / step)) + 1
            open(os.path.join(d, "tof_banks%d.dat" % n), "w").write(pattern_file(b, [100] * npts))
        subprocess.run([tarncon, "tof_banks"], cwd=d, check=True, stdout=subprocess.DEVNULL)
        calculated = []
        for n in (1, 2, 3):
            lines = open(os.path.join(d, "tof_banks_%d.prf" % n)).read().split("\n")
            npts = int(lines[1].split()[1])
            calculated.append(np.array([float(l.split()[2]) for l in lines[4:4 + npts]]))
    for n, (b, y) in enumerate(zip(BANKS, calculated), 1):
        open(os.path.join(folder, "tof_banks%d.dat" % n), "w").write(pattern_file(b, rng.poisson(y)))
    open(os.path.join(folder, "tof_banks.irf"), "w").write(resolution_file())
    open(os.path.join(folder, "tof_banks.pcr"), "w").write(control_file(START, -1))


if __name__ == "__main__":
    main()
