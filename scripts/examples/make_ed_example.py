#!/usr/bin/python3
"""Makes the energy-dispersive example of docs/examples: rock salt (NaCl, F m -3 m, a = 5.640 A)
measured with white X-rays at a fixed detector angle, the x axis the photon energy in keV.

The script writes the control file of the true values (ed_nacl.pcr), a start control file perturbed
from them (ed_nacl_start.pcr: the energy constant StE1 by 0.3 %, the zero by 0.04 keV, the widths by 20 to 50 %,
the displacement factors by 0.4 and the scale by 20 %), and the pattern (ed_nacl.dat, free X, Y,
sigma). The pattern is calculated here, independently of the suite: structure factors from gemmi's
symmetry operators and IT92 form factors (no anomalous terms: the energy changes along the
pattern), every reflection of the full sphere (which gives the multiplicities), the intensity
factor d^2 of energy-dispersive data, peaks at E = Zero + StE1/d + StE2/d^2 of the
Thompson-Cox-Hastings pseudo-Voigt with HG^2 = U E^2 + V E + W and HL = X E + Y, a polynomial
background of the control file's own origin, and Poisson noise of a fixed seed.

Usage: /usr/bin/python3 scripts/examples/make_ed_example.py docs/examples
"""
import math
import os
import sys

import gemmi
import numpy as np

A = 5.640
# label, scattering type, element, x, y, z, Biso, occupancy of the control file (site/general)
ATOMS = [
    ("Na", "NA", "Na", 0.0, 0.0, 0.0, 1.20, 4.0 / 192.0),
    ("Cl", "CL", "Cl", 0.5, 0.5, 0.5, 0.90, 4.0 / 192.0),
]
ZERO, STE1, STE2 = -0.030, 69.690, 0.0
TWO_THETA = 10.21
U, V, W, X, Y = 1.0e-4, 0.0, 0.020, 1.0e-3, 0.0
SCALE = 2.0e-3
BKPOS = 30.0
BACKGROUND = (300.0, -90.0, 40.0)
EMIN, STEP, EMAX = 18.0, 0.02, 56.0


def full_cell(sg):
    out = []
    for _, _, el, x, y, z, b, _ in ATOMS:
        seen = []
        for op in sg.operations():
            p = np.array(op.apply_to_xyz([x, y, z])) % 1.0
            if not any(np.allclose((p - q + 0.5) % 1.0 - 0.5, 0, atol=1e-4) for q in seen):
                seen.append(p)
        out += [(el, p, b) for p in seen]
    return out


def tch(hg, hl):
    """Thompson-Cox-Hastings total width and mixing."""
    h = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
         + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    q = hl / h
    return h, 1.36603 * q - 0.47719 * q ** 2 + 0.11116 * q ** 3


def pattern():
    sg = gemmi.SpaceGroup("F m -3 m")
    atoms = full_cell(sg)
    x = np.arange(EMIN, EMAX + 0.5 * STEP, STEP)
    z = x / BKPOS - 1.0
    y = sum(c * z ** i for i, c in enumerate(BACKGROUND))
    d_min = STE1 / (EMAX + 3.0)
    m = int(A / d_min) + 1
    for h in range(-m, m + 1):
        for k in range(-m, m + 1):
            for l in range(-m, m + 1):
                n2 = h * h + k * k + l * l
                if n2 == 0:
                    continue
                d = A / math.sqrt(n2)
                if d < d_min:
                    continue
                stol2 = 1.0 / (4.0 * d * d)
                f = 0j
                for el, p, b in atoms:
                    f0 = gemmi.Element(el).it92.calculate_sf(stol2)
                    f += f0 * math.exp(-b * stol2) * np.exp(2j * math.pi * (h * p[0] + k * p[1] + l * p[2]))
                f2 = abs(f) ** 2
                if f2 < 1e-6:
                    continue
                e = STE1 / d
                t0 = ZERO + e + STE2 / (d * d)
                hg = math.sqrt(U * e * e + V * e + W)
                hl = X * e + Y
                hw, eta = tch(hg, hl)
                area = SCALE * d * d * f2
                dd = x - t0
                lor = (2 / (math.pi * hw)) / (1 + 4 * dd * dd / (hw * hw))
                gau = (2 * math.sqrt(math.log(2) / math.pi) / hw) * np.exp(-4 * math.log(2) * dd * dd / (hw * hw))
                y = y + area * (eta * lor + (1 - eta) * gau)
    counts = np.random.default_rng(23).poisson(y)
    return x, counts


def pcr_text(start):
    code = "ed_nacl"
    ste1 = STE1 * (1.003 if start else 1.0)
    zero = ZERO + (0.04 if start else 0.0)
    scale = SCALE * (1.2 if start else 1.0)
    u, w, xx = (0.8e-4, 0.026, 0.0005) if start else (U, W, X)
    bk = [BACKGROUND[0] * 1.1, 0.0, 0.0] if start else list(BACKGROUND)
    bks = " ".join(f"{v:9.3f}" for v in bk + [0.0] * 3)
    atoms = []
    for label, typ, _, x, y, z, b, occ in ATOMS:
        bb = b + (0.4 if start else 0.0)
        atoms.append(f"{label:<6} {typ:<4} {x:9.5f}{y:9.5f}{z:9.5f}{bb:9.5f}{occ:10.5f}   0   0   0    0\n"
                     f"                   0.00     0.00     0.00     1.00      0.00")
    return f"""COMM Rock salt, energy-dispersive X-rays at a fixed detector angle
! Files => DAT-file: {code},  PCR-file: {code}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   2   0   0   1
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1  10   0   0   0   0   0   0
!
!  Bkpos        Wdt    Iabscor for Pattern#  1
{BKPOS:12.3f}   10.00     0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl      Emin       <Step>       Emax
 50  0.10  1.00  1.00  1.00  1.00 {EMIN:10.4f} {STEP:10.6f} {EMAX:10.4f}
!
      0    !Number of refined parameters
!
!    Zero    Code      StE1    Code      StE2    Code   2ThetaBank  -> Patt# 1
{zero:10.4f}    1.00{ste1:10.4f}    1.00{STE2:10.4f}    0.00{TWO_THETA:10.3f}    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
 {bks}
     1.00     1.00     1.00     0.00     0.00     0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
NaCl
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   0
!
!
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
""" + "\n".join(atoms) + f"""
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
 {scale:11.5E}   0.00000   0.00000   0.00000   0.00000   0.00000       0
     1.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
 {u:10.6f} {V:10.6f} {w:10.6f} {xx:10.6f} {Y:10.6f}   0.000000   0.000000    0
      1.000      0.000      1.000      1.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
 {A:10.6f} {A:10.6f} {A:10.6f}  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
 {EMIN:9.3f}   {EMAX:9.3f}       1
"""


def main():
    folder = sys.argv[1]
    x, counts = pattern()
    with open(os.path.join(folder, "ed_nacl.dat"), "w") as out:
        for xi, ci in zip(x, counts):
            out.write(f"{xi:10.4f} {ci:10d} {math.sqrt(max(ci, 1)):10.3f}\n")
    open(os.path.join(folder, "ed_nacl.pcr"), "w").write(pcr_text(False))
    open(os.path.join(folder, "ed_nacl_start.pcr"), "w").write(pcr_text(True))


if __name__ == "__main__":
    main()
