#!/usr/bin/python3
"""Makes the PbSO4-like example of docs/examples: an anglesite-like Pnma structure of five
independent atoms (Pb, S, O1, O2 on mirror planes, O3 in the general position) measured with
Cu K-alpha1/K-alpha2 X-rays on a laboratory diffractometer whose peaks carry the asymmetry of
the axial divergence: 6,000 points from 10 to 153.976 degrees, 389 reflections, and 34 refined
parameters in the start file (11 coordinates, 5 Biso, the cell, scale, zero, the displacement
and transparency terms SyCos and SySin, six background coefficients and U, V, W, X, Y of the
Thompson-Cox-Hastings profile); the axial ratios S_L and D_L are fixed at their true values.

It writes pbso4_x.pcr (the true values), pbso4_x_start.pcr (perturbed: positions by 0.003 to
0.008, the cell by 0.05 %, B by 0.3, the scale by 20 %, the widths off, zero and the sample
terms 0) and the pattern pbso4_x.dat (free X, Y, sigma).

The pattern is calculated here, independently of the suite, as scripts/examples/make_pnma_examples.py does
it: structure factors from gemmi's symmetry operators, IT92 form factors with Cromer-Liberman
anomalous terms, every reflection of the full sphere, the Lorentz-polarisation factor of a
diffractometer without monochromator, a polynomial background and Poisson noise of a fixed seed.
The peaks are Thompson-Cox-Hastings pseudo-Voigts of the control file's U, V, W, X and Y at
2theta + Zero + SyCos cos(theta) + SySin sin(2theta), convolved with the axial-divergence weight
function of the source and detector widths over the detector distance (S_L, D_L): the symmetric
peak averaged over the apparent positions phi between the far end of the divergence range and
the peak, each weighted by (S_L + D_L - h) / (h cos phi), h = sqrt(cos^2 phi / cos^2 2theta - 1),
where h exceeds |S_L - D_L|, and by 2 min(S_L, D_L) / (h cos phi) nearer the peak. The average
is taken on a fine grid in u, phi = 2theta - (2theta - phi_min) u^2, which removes the weight's
square-root singularity at the peak. Each peak is evaluated over the window the refinement gives
it (WDT full widths on either side).

Usage: /usr/bin/python3 scripts/examples/make_pbso4_example.py docs/examples
"""
import math
import os
import sys

import gemmi
import numpy as np

CELL = (8.4800, 5.3980, 6.9580)
# label, scattering type, element, x, y, z, Biso, occupancy of the control file (site/general)
ATOMS = [
    ("Pb", "PB", "Pb", 0.18790, 0.25000, 0.16730, 1.40, 0.5),
    ("S", "S", "S", 0.06540, 0.25000, 0.68450, 0.60, 0.5),
    ("O1", "O", "O", 0.90820, 0.25000, 0.59540, 1.80, 0.5),
    ("O2", "O", "O", 0.19350, 0.25000, 0.54320, 1.40, 0.5),
    ("O3", "O", "O", 0.08110, 0.02720, 0.80860, 1.30, 1.0),
]
# Which of x, y, z each atom refines (y of the atoms on the mirror is fixed by symmetry).
FREE = {"Pb": (1, 0, 1), "S": (1, 0, 1), "O1": (1, 0, 1), "O2": (1, 0, 1), "O3": (1, 1, 1)}
LAMBDA1, LAMBDA2, RATIO = 1.540560, 1.544390, 0.5
CTHM = 1.0
ZERO = -0.0150
SYCOS = 0.0120
SYSIN = -0.0060
SCALE = 3.0e-4
U, V, W, X, Y = 0.0070, -0.0040, 0.0040, 0.0300, 0.0200
SL, DL = 0.0230, 0.0180
WDT = 20.0
THMIN, STEP, NPTS = 10.0, 0.024, 6000
BKPOS = 80.0
BACKGROUND = (180.0, -40.0, 25.0, -8.0)
SEED = 29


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


def reflections(s_max):
    """h, k, l of the full sphere with sin(theta)/lambda up to s_max, and their 1/d^2."""
    a, b, c = CELL
    hmax = [int(2 * s_max * v) + 1 for v in CELL]
    h, k, l = np.meshgrid(*(np.arange(-m, m + 1) for m in hmax), indexing="ij")
    h, k, l = h.ravel(), k.ravel(), l.ravel()
    q2 = (h / a) ** 2 + (k / b) ** 2 + (l / c) ** 2
    keep = (q2 > 0) & (q2 <= (2 * s_max) ** 2)
    return h[keep], k[keep], l[keep], q2[keep]


def intensities(h, k, l, q2, atoms, lam):
    stol2 = q2 / 4.0
    f = np.zeros(h.shape, complex)
    for el, p, b in atoms:
        e = gemmi.Element(el)
        f0 = np.array([e.it92.calculate_sf(s) for s in stol2])
        fp, fpp = gemmi.cromer_liberman(z=e.atomic_number, energy=gemmi.hc / lam)
        phase = 2 * np.pi * (h * p[0] + k * p[1] + l * p[2])
        f += (f0 + fp + 1j * fpp) * np.exp(-b * stol2) * np.exp(1j * phase)
    return np.abs(f) ** 2


def tch(hg, hl):
    """Total FWHM and mixing of the Thompson-Cox-Hastings pseudo-Voigt."""
    h = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
         + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    q = hl / h
    return h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3


def pseudo_voigt(d, h, eta):
    lor = (2 / (np.pi * h)) / (1 + 4 * d * d / (h * h))
    gau = (2 * math.sqrt(math.log(2) / math.pi) / h) * np.exp(-4 * math.log(2) * d * d / (h * h))
    return eta * lor + (1 - eta) * gau


def axial_weights(two_theta, sl, dl, samples=600):
    """Apparent peak positions (degrees) and their normalised weights for a peak at two_theta."""
    c2 = math.cos(math.radians(two_theta))
    u_far = math.sqrt(1 + (sl + dl) ** 2) * c2
    if abs(u_far) > 1:
        phi_min = 0.0 if u_far > 0 else 180.0
    else:
        phi_min = math.degrees(math.acos(u_far))
    span = two_theta - phi_min
    if abs(span) < 1e-6:
        return np.array([two_theta]), np.array([1.0])
    u = (np.arange(samples) + 0.5) / samples
    phi = two_theta - span * u * u
    dphi = 2 * abs(span) * u / samples
    cphi = np.cos(np.radians(phi))
    h = np.sqrt(np.maximum(cphi * cphi / (c2 * c2) - 1, 1e-30))
    inner = np.where(h > abs(sl - dl), sl + dl - h, 2 * min(sl, dl))
    weight = np.maximum(inner, 0.0) / (h * np.abs(cphi)) * dphi
    return phi, weight / weight.sum()


def pattern():
    sg = gemmi.SpaceGroup("P n m a")
    atoms = full_cell(sg)
    x = THMIN + STEP * np.arange(NPTS)
    z = x / BKPOS - 1.0
    y = sum(c * z ** i for i, c in enumerate(BACKGROUND))
    thmax = x[-1]
    for lam, weight in ((LAMBDA1, 1.0), (LAMBDA2, RATIO)):
        s_max = math.sin(math.radians(min(thmax + 5, 179) / 2)) / lam
        h, k, l, q2 = reflections(s_max)
        f2 = intensities(h, k, l, q2, atoms, lam)
        sin_t = lam * np.sqrt(q2) / 2
        theta = np.arcsin(sin_t)
        tt = np.degrees(2 * theta) + ZERO + SYCOS * np.cos(theta) + SYSIN * np.sin(2 * theta)
        lp = (1 + CTHM * np.cos(2 * theta) ** 2) / (2 * sin_t ** 2 * np.cos(theta))
        tan_t = np.tan(theta)
        hg = np.sqrt(U * tan_t ** 2 + V * tan_t + W)
        hl = X * tan_t + Y / np.cos(theta)
        area = SCALE * weight * lp * f2
        # Equal reflections of the full sphere share one peak: sum their areas first.
        peaks = {}
        for t0, a0, g0, l0 in zip(tt, area, hg, hl):
            key = round(float(t0), 7)
            if key in peaks:
                peaks[key][0] += a0
            else:
                peaks[key] = [a0, g0, l0]
        for t0, (a0, g0, l0) in peaks.items():
            if a0 < 1e-9:
                continue
            fwhm, eta = tch(g0, l0)
            lo = np.searchsorted(x, t0 - WDT * fwhm)
            hi = np.searchsorted(x, t0 + WDT * fwhm)
            if hi <= lo:
                continue
            xs = x[lo:hi]
            if abs(t0 - 90.0) < 0.4:
                prof = pseudo_voigt(xs - t0, fwhm, eta)
            else:
                phi, wgt = axial_weights(t0, SL, DL)
                prof = (wgt[:, None] * pseudo_voigt(xs[None, :] - phi[:, None], fwhm, eta)).sum(axis=0)
            y[lo:hi] += a0 * prof
    counts = np.random.default_rng(SEED).poisson(y)
    return x, counts


def pcr_text(start):
    rng = np.random.default_rng(41)
    cell = [v * (1 + (0.0005 * rng.choice([-1, 1]) if start else 0)) for v in CELL]
    scale = SCALE * (1.2 if start else 1.0)
    zero = 0.0 if start else ZERO
    sycos = 0.0 if start else SYCOS
    sysin = 0.0 if start else SYSIN
    u, v, w, xx, yy = (0.0100, -0.0020, 0.0060, 0.0150, 0.0300) if start else (U, V, W, X, Y)
    sl, dl = SL, DL
    atoms = []
    for label, typ, _, x, y, z, b, occ in ATOMS:
        xyz = [x, y, z]
        codes = []
        for i in range(3):
            free = FREE[label][i]
            if start and free:
                xyz[i] += (0.003 if label == "Pb" else 0.008) * rng.choice([-1, 1])
            codes.append("1.00" if free else "0.00")
        bb = b + (0.3 if start else 0.0)
        atoms.append(f"{label:<6} {typ:<4} {xyz[0]:9.5f}{xyz[1]:9.5f}{xyz[2]:9.5f}{bb:9.5f}{occ:10.5f}   0   0   0    0\n"
                     f"                {codes[0]:>7}  {codes[1]:>7}  {codes[2]:>7}     1.00      0.00")
    background = [BACKGROUND[0] * 1.1, 0.0, 0.0, 0.0, 0.0, 0.0] if start else list(BACKGROUND) + [0.0, 0.0]
    bk = " ".join(f"{b:9.3f}" for b in background)
    thmax = THMIN + STEP * (NPTS - 1)
    return f"""COMM PbSO4-like Pnma anglesite, Cu K-alpha1/K-alpha2 X-rays with axial divergence
! Files => DAT-file: pbso4_x,  PCR-file: pbso4_x
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   4   0   0   1  10   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 {LAMBDA1:8.6f} {LAMBDA2:8.6f} {RATIO:8.5f} {BKPOS:8.3f} {WDT:7.4f}  {CTHM:6.4f}  0.0000  160.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 50  0.10  1.00  1.00  1.00  1.00   {THMIN:9.4f}  {STEP:9.6f}  {thmax:9.4f}   0.000   0.000
!
!
      0    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
 {zero:8.5f}    1.0  {sycos:8.5f}    1.0  {sysin:8.5f}    1.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
 {bk}
     1.00     1.00     1.00     1.00     1.00     1.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
PbSO4
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   5   0   0 0.0 0.0 1.0   0   0   0   0   0      1213.040   0   7   0
!
!
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
""" + "\n".join(atoms) + f"""
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
 {scale:11.5E}   0.00000   0.00000   0.00000   0.00000   0.00000       0
     1.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
 {u:10.6f} {v:10.6f} {w:10.6f} {xx:10.6f} {yy:10.6f}   0.000000   0.000000    0
      1.000      1.000      1.000      1.000      1.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
 {cell[0]:10.6f} {cell[1]:10.6f} {cell[2]:10.6f}  90.000000  90.000000  90.000000
    1.00000    1.00000    1.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  {sl:7.5f}  {dl:7.5f}
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
 {THMIN:9.3f}   {thmax:9.3f}       1
"""


def write_pattern(path, x, counts):
    with open(path, "w") as out:
        for xi, ci in zip(x, counts):
            out.write(f"{xi:10.4f} {ci:10d} {math.sqrt(max(ci, 1)):10.3f}\n")


def main():
    folder = sys.argv[1]
    x, counts = pattern()
    write_pattern(os.path.join(folder, "pbso4_x.dat"), x, counts)
    open(os.path.join(folder, "pbso4_x.pcr"), "w").write(pcr_text(False))
    open(os.path.join(folder, "pbso4_x_start.pcr"), "w").write(pcr_text(True))


if __name__ == "__main__":
    main()
