#!/usr/bin/python3
"""Makes the Pnma examples of docs/examples: a perovskite-like Pnma structure (Ca, Ti, O1, O2)
measured with Cu K-alpha1/K-alpha2 X-rays (pnma_x) and with 1.594 A neutrons (pnma_n).

For each the script writes the control file of the true values (<code>.pcr), a start control file
perturbed from them (<code>_start.pcr: positions by about 0.02, the cell by about 0.3 %, B by 0.3,
scale by 20 %), and the pattern (<code>.dat, free X, Y, sigma). The pattern is calculated here,
independently of the suite: structure factors from gemmi's symmetry operators, IT92 form factors and
Cromer-Liberman anomalous terms (X-rays) or the Neutron92 scattering lengths, every reflection of
the full sphere (which gives the multiplicities), the Lorentz-polarisation factor of a laboratory
diffractometer without monochromator, pseudo-Voigt peaks of the control file's own U, V, W and
mixing parameter, a polynomial background of the control file's own origin, and Poisson noise of a
fixed seed.

The two patterns refined together as one model are pnma_xn.pcr (true values) and pnma_xn_start.pcr
(perturbed as above), a control file of two patterns whose neutron scale is in the suite's units
(scattering lengths in 1E-12 cm, ten times the calculator's fm: the scale 100 times 0.02); the
neutron control files of one pattern carry the same scale, 2.0.

A sequential series, pnma_s1.dat to pnma_s3.dat, holds the neutron pattern of the cell expanded by
0.05 % from one file to the next, refined in turn from pnma_s.pcr (the values of the first file).

Usage: /usr/bin/python3 scripts/examples/make_pnma_examples.py docs/examples
"""
import math
import os
import sys

import gemmi
import numpy as np

CELL = (5.4423, 7.6401, 5.3796)
# label, scattering type, element, x, y, z, Biso, occupancy of the control file (site/general)
ATOMS = [
    ("Ca", "CA", "Ca", 0.00650, 0.25000, 0.99350, 0.60, 0.5),
    ("Ti", "TI", "Ti", 0.00000, 0.00000, 0.50000, 0.40, 0.5),
    ("O1", "O", "O", 0.57110, 0.25000, 0.98390, 0.70, 0.5),
    ("O2", "O", "O", 0.28880, 0.03720, 0.71130, 0.80, 1.0),
]
# Which of x, y, z each atom refines (the others sit on symmetry elements).
FREE = {"Ca": (1, 0, 1), "Ti": (0, 0, 0), "O1": (1, 0, 1), "O2": (1, 1, 1)}
ZERO = 0.0200
SERIES_EXPANSION = 0.0005
U, V, W, ETA = 0.0040, -0.0060, 0.0080, 0.30
BKPOS = 60.0
BACKGROUND = (80.0, -20.0, 15.0)

CASES = {
    "pnma_x": dict(job=0, lambda1=1.540560, lambda2=1.544390, ratio=0.5, cthm=1.0, scale=2.0e-3,
                   thmin=15.0, step=0.02, thmax=120.0,
                   title="CaTiO3-like Pnma perovskite, Cu K-alpha1/K-alpha2 X-rays"),
    "pnma_n": dict(job=1, lambda1=1.594000, lambda2=1.594000, ratio=0.0, cthm=0.0, scale=0.02,
                   thmin=10.0, step=0.05, thmax=150.0,
                   title="CaTiO3-like Pnma perovskite, constant-wavelength neutrons"),
}


def full_cell(sg):
    """Every atom of the cell: (element, fractional position, Biso)."""
    out = []
    for label, _, el, x, y, z, b, _ in ATOMS:
        seen = []
        for op in sg.operations():
            p = np.array(op.apply_to_xyz([x, y, z])) % 1.0
            if not any(np.allclose((p - q + 0.5) % 1.0 - 0.5, 0, atol=1e-4) for q in seen):
                seen.append(p)
        out += [(el, p, b) for p in seen]
    return out


def reflections(lam_min, s_max):
    """h, k, l of the full sphere with sin(theta)/lambda up to s_max, and their 1/d^2."""
    a, b, c = CELL
    hmax = [int(2 * s_max * v) + 1 for v in CELL]
    h, k, l = np.meshgrid(*(np.arange(-m, m + 1) for m in hmax), indexing="ij")
    h, k, l = h.ravel(), k.ravel(), l.ravel()
    q2 = (h / a) ** 2 + (k / b) ** 2 + (l / c) ** 2
    keep = (q2 > 0) & (q2 <= (2 * s_max) ** 2)
    return h[keep], k[keep], l[keep], q2[keep]


def structure_factors(h, k, l, q2, atoms, job, lam):
    stol2 = q2 / 4.0
    f = np.zeros(h.shape, complex)
    for el, p, b in atoms:
        e = gemmi.Element(el)
        if job == 0:
            f0 = np.array([e.it92.calculate_sf(s) for s in stol2])
            fp, fpp = gemmi.cromer_liberman(z=e.atomic_number, energy=gemmi.hc / lam)
            fa = f0 + fp + 1j * fpp
        else:
            fa = e.neutron92.get_coefs()[0]
        phase = 2 * np.pi * (h * p[0] + k * p[1] + l * p[2])
        f += fa * np.exp(-b * stol2) * np.exp(1j * phase)
    return np.abs(f) ** 2


def pattern(case):
    sg = gemmi.SpaceGroup("P n m a")
    atoms = full_cell(sg)
    x = np.arange(case["thmin"], case["thmax"] + 0.5 * case["step"], case["step"])
    z = x / BKPOS - 1.0
    y = sum(c * z ** i for i, c in enumerate(BACKGROUND))
    waves = [(case["lambda1"], 1.0)]
    if case["ratio"] > 0:
        waves.append((case["lambda2"], case["ratio"]))
    for lam, weight in waves:
        s_max = math.sin(math.radians(min(case["thmax"] + 5, 179) / 2)) / lam
        h, k, l, q2 = reflections(lam, s_max)
        f2 = structure_factors(h, k, l, q2, atoms, case["job"], lam)
        sin_t = lam * np.sqrt(q2) / 2
        theta = np.arcsin(sin_t)
        tt = np.degrees(2 * theta) + ZERO
        lp = (1 + case["cthm"] * np.cos(2 * theta) ** 2) / (2 * sin_t ** 2 * np.cos(theta))
        hw2 = U * np.tan(theta) ** 2 + V * np.tan(theta) + W
        hw = np.sqrt(hw2)
        area = case["scale"] * weight * lp * f2
        for t0, a0, h0 in zip(tt, area, hw):
            if a0 < 1e-9:
                continue
            d = x - t0
            lor = (2 / (np.pi * h0)) / (1 + 4 * d * d / (h0 * h0))
            gau = (2 * math.sqrt(math.log(2) / math.pi) / h0) * np.exp(-4 * math.log(2) * d * d / (h0 * h0))
            y = y + a0 * (ETA * lor + (1 - ETA) * gau)
    counts = np.random.default_rng(11 + case["job"] + 7 * case.get("series", 0)).poisson(y)
    return x, counts


def suite_scale(case):
    """The scale of a case in the suite's units: X-ray intensities are in electrons per cell here and
    in the suite, neutron lengths in fm here and in 1E-12 cm (ten times larger) in the suite, so the
    suite's neutron scale is 100 times the calculator's."""
    return case["scale"] * (100.0 if case["job"] == 1 else 1.0)


def pcr_text(code, case, start):
    rng = np.random.default_rng(5 + case["job"])
    cell = [v * (1 + (0.003 * rng.choice([-1, 1]) if start else 0)) for v in CELL]
    scale = suite_scale(case) * (1.2 if start else 1.0)
    zero = 0.0 if start else ZERO
    atoms = []
    for label, typ, _, x, y, z, b, occ in ATOMS:
        xyz = [x, y, z]
        codes = []
        for i in range(3):
            free = FREE[label][i]
            if start and free:
                xyz[i] += 0.02 * rng.choice([-1, 1])
            codes.append("1.00" if free else "0.00")
        bb = b + (0.3 if start else 0.0)
        atoms.append(f"{label:<6} {typ:<4} {xyz[0]:9.5f}{xyz[1]:9.5f}{xyz[2]:9.5f}{bb:9.5f}{occ:10.5f}   0   0   0    0\n"
                     f"                {codes[0]:>7}  {codes[1]:>7}  {codes[2]:>7}     1.00      0.00")
    bk = " ".join(f"{v:9.3f}" for v in (list(BACKGROUND) if not start else [BACKGROUND[0] * 1.1, 0, 0]) + [0.0] * (6 - (3 if not start else 3)))
    return f"""COMM {case['title']}
! Files => DAT-file: {code},  PCR-file: {code}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
{case['job']:4d}   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1  10   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 {case['lambda1']:8.6f} {case['lambda2']:8.6f} {case['ratio']:8.5f} {BKPOS:8.3f} 20.0000  {case['cthm']:6.4f}  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 50  0.10  1.00  1.00  1.00  1.00   {case['thmin']:9.4f}  {case['step']:9.6f}  {case['thmax']:9.4f}   0.000   0.000
!
!
      0    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
 {zero:8.5f}    1.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
 {bk}
     1.00     1.00     1.00     0.00     0.00     0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
CaTiO3
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   4   0   0 0.0 0.0 1.0   0   0   0   0   0       543.820   0   5   0
!
!
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
""" + "\n".join(atoms) + f"""
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
 {scale:11.5E}   {ETA:7.5f}   0.00000   0.00000   0.00000   0.00000       0
     1.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
 {U:10.6f} {V:10.6f} {W:10.6f}   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
 {cell[0]:10.6f} {cell[1]:10.6f} {cell[2]:10.6f}  90.000000  90.000000  90.000000
    1.00000    1.00000    1.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
 {case['thmin']:9.3f}   {case['thmax']:9.3f}       1
"""


def joint_pcr_text(start):
    """The X-ray and neutron patterns as one refinement of one phase."""
    rng = np.random.default_rng(17)
    cell = [v * (1 + (0.003 * rng.choice([-1, 1]) if start else 0)) for v in CELL]
    x_case, n_case = CASES["pnma_x"], CASES["pnma_n"]
    scales = [suite_scale(x_case), suite_scale(n_case)]
    zero = 0.0 if start else ZERO
    atoms = []
    for label, typ, _, x, y, z, b, occ in ATOMS:
        xyz = [x, y, z]
        codes = []
        for i in range(3):
            free = FREE[label][i]
            if start and free:
                xyz[i] += 0.02 * rng.choice([-1, 1])
            codes.append("1.00" if free else "0.00")
        bb = b + (0.3 if start else 0.0)
        atoms.append(f"{label:<6} {typ:<4} {xyz[0]:9.5f}{xyz[1]:9.5f}{xyz[2]:9.5f}{bb:9.5f}{occ:10.5f}   0   0   0    0\n"
                     f"                {codes[0]:>7}  {codes[1]:>7}  {codes[2]:>7}     1.00      0.00")
    bk = " ".join(f"{v:9.3f}" for v in (list(BACKGROUND) if not start else [BACKGROUND[0] * 1.1, 0, 0]) + [0.0] * 3)
    patterns = ""
    for n, case in enumerate((x_case, n_case), 1):
        patterns += f"""!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# {n}
 {zero:8.5f}    1.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  {n}  (Polynomial of 6th degree)
 {bk}
     1.00     1.00     1.00     0.00     0.00     0.00
"""
    profiles = ""
    for n, scale in enumerate(scales, 1):
        scale *= 1.2 if start else 1.0
        profiles += f"""!-------> Profile Parameters for Pattern #  {n}
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
 {scale:11.5E}   {ETA:7.5f}   0.00000   0.00000   0.00000   0.00000       0
     1.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
 {U:10.6f} {V:10.6f} {W:10.6f}   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
 {cell[0]:10.6f} {cell[1]:10.6f} {cell[2]:10.6f}  90.000000  90.000000  90.000000
    1.00000    1.00000    1.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
"""
    return f"""COMM CaTiO3-like Pnma perovskite, X-ray and neutron patterns refined together
NPATT      2       1       1 <- Flags for patterns (1:refined, 0: excluded)
W_PAT   1.000   1.000
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   1
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   0   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1
   1   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 2
!
!File names of data(patterns) files
pnma_x.dat
pnma_n.dat
!
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   4   0   1  10   0   0   0  !-> Patt#: 1
   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 2
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 {x_case['lambda1']:8.6f} {x_case['lambda2']:8.6f} {x_case['ratio']:8.5f} {BKPOS:8.3f} 20.0000  {x_case['cthm']:6.4f}  0.0000    0.00    0.0000  0.0000
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 2
 {n_case['lambda1']:8.6f} {n_case['lambda2']:8.6f} {n_case['ratio']:8.5f} {BKPOS:8.3f} 20.0000  {n_case['cthm']:6.4f}  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl
 50  0.1000  1.00  1.00  1.00  1.00
!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1
   {x_case['thmin']:9.4f}  {x_case['step']:9.6f}  {x_case['thmax']:9.4f}   0.000   0.000
!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 2
   {n_case['thmin']:9.4f}  {n_case['step']:9.6f}  {n_case['thmax']:9.4f}   0.000   0.000
!
!
      0    !Number of refined parameters
!
""" + patterns + """!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
CaTiO3
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
   4   0   0   0   0   0   0        543.8200   0   0
!Contributions (0/1) of this phase to the  2 patterns
 1 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1
   0   5    0      0      0
! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1
  0.000  0.000  1.000  1.000  0.000  0.000  0.000
!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  2
   0   5    1      0      0
! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  2
  0.000  0.000  1.000  1.000  0.000  0.000  0.000
!
!
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
""" + "\n".join(atoms) + "\n" + profiles + f"""!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
 {x_case['thmin']:9.3f}   {x_case['thmax']:9.3f}       1
"""


def write_pattern(path, x, counts):
    with open(path, "w") as out:
        for xi, ci in zip(x, counts):
            out.write(f"{xi:10.4f} {ci:10d} {math.sqrt(max(ci, 1)):10.3f}\n")


def main():
    global CELL
    folder = sys.argv[1]
    base = CELL
    for i in (1, 2, 3):
        CELL = tuple(v * (1 + SERIES_EXPANSION * (i - 1)) for v in base)
        x, counts = pattern(dict(CASES["pnma_n"], series=i))
        write_pattern(os.path.join(folder, f"pnma_s{i}.dat"), x, counts)
    CELL = base
    open(os.path.join(folder, "pnma_s.pcr"), "w").write(pcr_text("pnma_s", CASES["pnma_n"], False))
    open(os.path.join(folder, "pnma_xn.pcr"), "w").write(joint_pcr_text(False))
    open(os.path.join(folder, "pnma_xn_start.pcr"), "w").write(joint_pcr_text(True))
    for code, case in CASES.items():
        x, counts = pattern(case)
        write_pattern(os.path.join(folder, code + ".dat"), x, counts)
        open(os.path.join(folder, code + ".pcr"), "w").write(pcr_text(code, case, False))
        open(os.path.join(folder, code + "_start.pcr"), "w").write(pcr_text(code, case, True))


if __name__ == "__main__":
    main()
