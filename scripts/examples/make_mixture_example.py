#!/usr/bin/python3
"""Makes the two-phase example of docs/examples: a mixture of 70 % rock salt (NaCl, F m -3 m) and
30 % silicon (F d -3 m) by weight, measured with Cu K-alpha1/K-alpha2 X-rays (mix_x).

The script writes the control file of the true values (mix_x.pcr), a start control file perturbed
from them (mix_x_start.pcr: scales by +-20 %, cells by 0.05 %, B by 0.3) and the pattern
(mix_x.dat, free X, Y, sigma). The pattern is calculated here, independently of the suite, as
scripts/examples/make_pnma_examples.py does: structure factors from gemmi's symmetry operators, IT92 form
factors and Cromer-Liberman anomalous terms, every reflection of the full sphere, the
Lorentz-polarisation factor of a laboratory diffractometer without monochromator, pseudo-Voigt peaks
of each phase's own U, V, W and mixing parameter, a polynomial background and Poisson noise of a
fixed seed. The scales follow the weight fractions: W_i = S_i ATZ_i V_i / sum_j S_j ATZ_j V_j with
ATZ = Z times the formula weight.

Usage: /usr/bin/python3 scripts/examples/make_mixture_example.py docs/examples
"""
import math
import os
import sys

import gemmi
import numpy as np

LAMBDA1, LAMBDA2, RATIO = 1.540560, 1.544390, 0.5
THMIN, STEP, THMAX = 20.0, 0.02, 130.0
ZERO = -0.0150
BKPOS = 70.0
BACKGROUND = (60.0, -10.0, 8.0)
# Scale times ATZ times V of every phase: sets the counts.
INTENSITY = 250.0

# name, space group, a, ATZ, weight fraction, U, V, W, eta, atoms (label, type, element, x, y, z, B, occ)
PHASES = [
    dict(name="Rock salt", sg="F m -3 m", a=5.64020, atz=4 * 58.443, weight=0.70, U=0.0030, V=-0.0040, W=0.0060,
         eta=0.40, atoms=[("Na", "NA", "Na", 0.0, 0.0, 0.0, 1.20, 4 / 192), ("Cl", "CL", "Cl", 0.5, 0.5, 0.5, 0.95, 4 / 192)]),
    dict(name="Silicon", sg="F d -3 m", gemmi_sg="F d -3 m:2", a=5.43102, atz=8 * 28.0855, weight=0.30, U=0.0020, V=-0.0030, W=0.0050,
         eta=0.30, atoms=[("Si", "SI", "Si", 0.125, 0.125, 0.125, 0.50, 8 / 192)]),
]


def scale_of(ph):
    return INTENSITY * ph["weight"] / (ph["atz"] * ph["a"] ** 3)


def full_cell(ph):
    # The control file's F d -3 m is origin choice 2; gemmi's name without a suffix is choice 1.
    sg = gemmi.SpaceGroup(ph.get("gemmi_sg", ph["sg"]))
    out = []
    for _, _, el, x, y, z, b, _ in ph["atoms"]:
        seen = []
        for op in sg.operations():
            p = np.array(op.apply_to_xyz([x, y, z])) % 1.0
            if not any(np.allclose((p - q + 0.5) % 1.0 - 0.5, 0, atol=1e-4) for q in seen):
                seen.append(p)
        out += [(el, p, b) for p in seen]
    return out


def intensities(ph, lam, s_max):
    """2theta (degrees, without zero) and integrated intensities (scale times LP times F^2)."""
    a = ph["a"]
    m = int(2 * s_max * a) + 1
    h, k, l = (g.ravel() for g in np.meshgrid(*(np.arange(-m, m + 1),) * 3, indexing="ij"))
    q2 = (h * h + k * k + l * l) / a ** 2
    keep = (q2 > 0) & (q2 <= (2 * s_max) ** 2)
    h, k, l, q2 = h[keep], k[keep], l[keep], q2[keep]
    stol2 = q2 / 4
    f = np.zeros(h.shape, complex)
    for el, p, b in full_cell(ph):
        e = gemmi.Element(el)
        f0 = np.array([e.it92.calculate_sf(s) for s in stol2])
        fp, fpp = gemmi.cromer_liberman(z=e.atomic_number, energy=gemmi.hc / lam)
        f += (f0 + fp + 1j * fpp) * np.exp(-b * stol2) * np.exp(2j * np.pi * (h * p[0] + k * p[1] + l * p[2]))
    sin_t = lam * np.sqrt(q2) / 2
    theta = np.arcsin(sin_t)
    lp = (1 + np.cos(2 * theta) ** 2) / (2 * sin_t ** 2 * np.cos(theta))
    return theta, scale_of(ph) * lp * np.abs(f) ** 2


def pattern():
    x = np.arange(THMIN, THMAX + 0.5 * STEP, STEP)
    z = x / BKPOS - 1.0
    y = sum(c * z ** i for i, c in enumerate(BACKGROUND))
    for ph in PHASES:
        for lam, weight in ((LAMBDA1, 1.0), (LAMBDA2, RATIO)):
            s_max = math.sin(math.radians(min(THMAX + 5, 179) / 2)) / lam
            theta, area = intensities(ph, lam, s_max)
            tt = np.degrees(2 * theta) + ZERO
            hw = np.sqrt(ph["U"] * np.tan(theta) ** 2 + ph["V"] * np.tan(theta) + ph["W"])
            for t0, a0, h0 in zip(tt, weight * area, hw):
                if a0 < 1e-9:
                    continue
                d = x - t0
                lor = (2 / (np.pi * h0)) / (1 + 4 * d * d / (h0 * h0))
                gau = (2 * math.sqrt(math.log(2) / math.pi) / h0) * np.exp(-4 * math.log(2) * d * d / (h0 * h0))
                y = y + a0 * (ph["eta"] * lor + (1 - ph["eta"]) * gau)
    return x, np.random.default_rng(23).poisson(y)


def phase_text(n, ph, start, rng):
    a = ph["a"] * (1 + (0.0005 * rng.choice([-1, 1]) if start else 0))
    scale = scale_of(ph) * ((1 + 0.2 * rng.choice([-1, 1])) if start else 1.0)
    atoms = []
    for label, typ, _, x, y, z, b, occ in ph["atoms"]:
        bb = b + (0.3 if start else 0.0)
        atoms.append(f"{label:<6} {typ:<4} {x:9.5f}{y:9.5f}{z:9.5f}{bb:9.5f}{occ:10.5f}   0   0   0    0\n"
                     f"                   0.00     0.00     0.00     1.00     0.00")
    return f"""!-------------------------------------------------------------------------------
!  Data for PHASE number:   {n}  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
{ph['name']}
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   {len(ph['atoms'])}   0   0 0.0 0.0 1.0   0   0   0   0   0    {ph['atz']:10.3f}   0   5   0
!
!
{ph['sg']:<24} <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
""" + "\n".join(atoms) + f"""
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
 {scale:11.5E}   {ph['eta']:7.5f}   0.00000   0.00000   0.00000   0.00000       0
     1.00000     1.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
 {ph['U']:10.6f} {ph['V']:10.6f} {ph['W']:10.6f}   0.000000   0.000000   0.000000   0.000000    0
      1.000      1.000      1.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
 {a:10.6f} {a:10.6f} {a:10.6f}  90.000000  90.000000  90.000000
    1.00000    1.00000    1.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
"""


def pcr_text(start):
    rng = np.random.default_rng(31)
    zero = 0.0 if start else ZERO
    bk = " ".join(f"{v:9.3f}" for v in ((BACKGROUND[0] * 1.1, 0.0, 0.0) if start else BACKGROUND) + (0.0,) * 3)
    return f"""COMM Rock salt (70 %) and silicon (30 %) by weight, Cu K-alpha1/K-alpha2 X-rays
! Files => DAT-file: mix_x,  PCR-file: mix_x
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1  10   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 {LAMBDA1:8.6f} {LAMBDA2:8.6f} {RATIO:8.5f} {BKPOS:8.3f} 20.0000  1.0000  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 50  0.10  1.00  1.00  1.00  1.00   {THMIN:9.4f}  {STEP:9.6f}  {THMAX:9.4f}   0.000   0.000
!
!
      0    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
 {zero:8.5f}    1.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
 {bk}
     1.00     1.00     1.00     0.00     0.00     0.00
""" + "".join(phase_text(n, ph, start, rng) for n, ph in enumerate(PHASES, 1)) + f"""!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
 {THMIN:9.3f}   {THMAX:9.3f}       1
"""


def main():
    folder = sys.argv[1]
    x, counts = pattern()
    with open(os.path.join(folder, "mix_x.dat"), "w") as out:
        for xi, ci in zip(x, counts):
            out.write(f"{xi:10.4f} {ci:10d} {math.sqrt(max(ci, 1)):10.3f}\n")
    open(os.path.join(folder, "mix_x.pcr"), "w").write(pcr_text(False))
    open(os.path.join(folder, "mix_x_start.pcr"), "w").write(pcr_text(True))


if __name__ == "__main__":
    main()
