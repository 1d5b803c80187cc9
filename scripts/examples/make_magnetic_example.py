#!/usr/bin/python3
"""Makes the magnetic example of docs/examples: cubic MnX (P m -3 m, a = 4 A, Mn at the origin, X at
the cube centre) with an antiferromagnetic order of propagation vector k = (1/2, 0, 0), the Mn
moments along c, measured with 2.4 A neutrons (mag_k).

The script writes the control file of the true values (mag_k.pcr), a start control file perturbed
from them (mag_k_start.pcr: the moment 3.0 instead of 3.8 Bohr magnetons, the scale by 20 %, the
cell by 0.05 %, B by 0.3) and the pattern (mag_k.dat, free X, Y, sigma). The pattern is calculated
here, independently of the suite:
- nuclear reflections: scattering lengths of gemmi's Neutron92 table (converted from fm to the
  control file's 1E-12 cm), every reflection of the full sphere;
- magnetic satellites H = h + k of every h of the full sphere (each H once: h - k is (h - 1) + k):
  F_M = p f(s) m_perp exp(-B s^2), p = 0.2695E-12 cm per Bohr magneton, f the <j0> form factor of
  Mn2+ (Brown, International Tables Vol. C, 4.4.5, from scripts/generate/tables/magnetic_form_factors.tsv),
  m_perp the part of the moment perpendicular to H;
- the Lorentz factor of a constant-wavelength neutron diffractometer, pseudo-Voigt peaks of the
  control file's own U, V, W and mixing parameter, a flat background and Poisson noise of a fixed
  seed.
Both phases share one scale (the magnetic phase's is constrained to the nuclear one).

Usage: /usr/bin/python3 scripts/examples/make_magnetic_example.py docs/examples [magnetic_form_factors.tsv]
"""
import math
import os
import sys

import gemmi
import numpy as np

A = 4.0
LAMBDA = 2.4
THMIN, STEP, THMAX = 10.0, 0.05, 130.0
U, V, W, ETA = 0.0500, -0.0500, 0.0500, 0.20
BACKGROUND = 150.0
SCALE = 40.0
MOMENT = 3.8  # along c, Bohr magnetons
K = np.array([0.5, 0.0, 0.0])
P_MAG = 0.2695  # 1E-12 cm per Bohr magneton
# label, element, position, B
NUCLEAR = [("Mn", "Mn", (0.0, 0.0, 0.0), 0.40), ("O", "O", (0.5, 0.5, 0.5), 0.50)]
B_MAG = 0.40


def j0_mn2(table_path):
    for line in open(table_path):
        w = line.rstrip("\n").split("\t")
        if w[0] == "Mn" and w[1] == "2" and w[2] == "0":
            a_, a, b_, b, c_, c, d = (float(x) for x in w[3:10])
            return lambda s: a_ * np.exp(-a * s * s) + b_ * np.exp(-b * s * s) + c_ * np.exp(-c * s * s) + d
    raise SystemExit("no <j0> of Mn2+ in " + table_path)


def peaks(x, q, f2, y):
    """Adds the peaks of reflections of scattering vector length q (1/d) and |F|^2 to y."""
    sin_t = LAMBDA * q / 2
    keep = (sin_t < 0.999) & (f2 > 0)
    sin_t, f2 = sin_t[keep], f2[keep]
    theta = np.arcsin(sin_t)
    tt = np.degrees(2 * theta)
    lp = 1 / (2 * sin_t ** 2 * np.cos(theta))
    hw = np.sqrt(U * np.tan(theta) ** 2 + V * np.tan(theta) + W)
    for t0, a0, h0 in zip(tt, SCALE * lp * f2, hw):
        if t0 > THMAX + 5:
            continue
        d = x - t0
        lor = (2 / (np.pi * h0)) / (1 + 4 * d * d / (h0 * h0))
        gau = (2 * math.sqrt(math.log(2) / math.pi) / h0) * np.exp(-4 * math.log(2) * d * d / (h0 * h0))
        y += a0 * (ETA * lor + (1 - ETA) * gau)


def pattern(form_factor):
    x = np.arange(THMIN, THMAX + 0.5 * STEP, STEP)
    y = np.full(x.shape, BACKGROUND)
    m = int(2 * A / LAMBDA) + 2
    h = np.array(np.meshgrid(*(np.arange(-m, m + 1),) * 3, indexing="ij")).reshape(3, -1).T
    # Nuclear reflections.
    q = np.linalg.norm(h, axis=1) / A
    s2 = (q / 2) ** 2
    f = np.zeros(len(h), complex)
    for _, el, r, b in NUCLEAR:
        bl = gemmi.Element(el).neutron92.get_coefs()[0] / 10.0
        f += bl * np.exp(-b * s2) * np.exp(2j * np.pi * h @ np.array(r))
    nonzero = q > 0
    peaks(x, q[nonzero], np.abs(f[nonzero]) ** 2, y)
    # Magnetic satellites h + k.
    hk = h + K
    q = np.linalg.norm(hk, axis=1) / A
    unit = hk / np.linalg.norm(hk, axis=1)[:, None]
    mvec = np.array([0.0, 0.0, MOMENT])
    mperp = mvec - (unit @ mvec)[:, None] * unit
    s = q / 2
    fm = P_MAG * form_factor(s) * np.exp(-B_MAG * s * s)
    peaks(x, q, fm ** 2 * np.sum(mperp ** 2, axis=1), y)
    return x, np.random.default_rng(41).poisson(y)


def pcr_text(start):
    scale = SCALE * (1.2 if start else 1.0)
    a = A * (1.0005 if start else 1.0)
    moment = 3.0 if start else MOMENT
    db = 0.3 if start else 0.0
    return f"""COMM Cubic MnX with its antiferromagnetic order k = (1/2 0 0), moments along c: refinement
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   2   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1  10   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 {LAMBDA:8.6f} {LAMBDA:8.6f}  0.00000   40.000 10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 30  0.10  1.00  1.00  1.00  1.00   {THMIN:9.4f}  {STEP:9.6f}  {THMAX:9.4f}   0.000   0.000
!
      5    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
 {BACKGROUND * (1.1 if start else 1.0):9.3f}     0.000     0.000     0.000     0.000     0.000
    51.00      0.00      0.00      0.00      0.00      0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
MnX nuclear
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0       100.000   0   5   0
!
!
P m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Mn     MN      0.00000  0.00000  0.00000  {NUCLEAR[0][3] + db:7.5f}   0.02083   0   0   0    0
                  0.00     0.00     0.00    41.00      0.00
O      O       0.50000  0.50000  0.50000  {NUCLEAR[1][3]:7.5f}   0.02083   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale:9.4f}     {ETA:7.5f}   0.00000   0.00000   0.00000   0.00000       0
    11.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {U:8.6f}  {V:9.6f}   {W:8.6f}   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a:8.6f}   {a:8.6f}   {a:8.6f}  90.000000  90.000000  90.000000
   31.00000   31.00000   31.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   2  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
MnX magnetic
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   1   0  -1   0   0       100.000   1   5   0
!
!
P -1                     <--Space group symbol for hkl generation
!Nsym Cen Laue MagMat
   1   1   1   1
!
SYMM x,y,z
MSYM u,v,w,0.0
!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz
!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh
Mn     MMN2   1  0  0.00000 0.00000 0.00000 {B_MAG:7.5f} 1.00000   0.000   0.000   {moment:5.3f}
                  0.00    0.00    0.00    0.00    0.00    0.00    0.00   21.00
  0.000   0.000   0.000   0.000   0.000   0.000  0.00000
   0.00    0.00    0.00    0.00    0.00    0.00    0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale:9.4f}     {ETA:7.5f}   0.00000   0.00000   0.00000   0.00000       0
    11.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {U:8.6f}  {V:9.6f}   {W:8.6f}   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a:8.6f}   {a:8.6f}   {a:8.6f}  90.000000  90.000000  90.000000
   31.00000   31.00000   31.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
!Propagation vectors:
   0.5000000   0.0000000   0.0000000          Propagation Vector  1
    0.000000    0.000000    0.000000
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
 {THMIN:9.3f}   {THMAX:9.3f}       1
"""


def main():
    folder = sys.argv[1]
    table = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "generate", "tables", "magnetic_form_factors.tsv")
    x, counts = pattern(j0_mn2(table))
    with open(os.path.join(folder, "mag_k.dat"), "w") as out:
        for xi, ci in zip(x, counts):
            out.write(f"{xi:10.4f} {ci:10d} {math.sqrt(max(ci, 1)):10.3f}\n")
    open(os.path.join(folder, "mag_k.pcr"), "w").write(pcr_text(False))
    open(os.path.join(folder, "mag_k_start.pcr"), "w").write(pcr_text(True))


if __name__ == "__main__":
    main()
