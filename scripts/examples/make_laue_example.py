#!/usr/bin/python3
"""Simulated neutron Laue data of a rock-salt crystal for the shipped Laue example.

Writes docs/examples/laue_nacl.pcr and docs/examples/laue_nacl_1.hkl. Regenerate with
    /usr/bin/python3 scripts/examples/make_laue_example.py

Each observation of reflection h at wavelength l and obliquity beta is
    I = S * (4 d^2 / l^2) * Phi(l) * (1 / cos beta) * y * |F(h)|^2
with the flux Phi(l) = exp(-c1 (T1(x(l)) - T1(x(l0)))) on [0.8, 3.2] A normalised at l0 = 1.5 A,
the isotropic extinction y = (1 + E 0.001 |F|^2 l^3 / sin 2theta)^(-1/2) and the neutron structure
factor of Fm-3m NaCl, F = 4 (b_Na e^(-B_Na s^2) +- b_Cl e^(-B_Cl s^2)) (+ for h, k, l all even,
- for all odd), s = sin(theta)/lambda. Sigmas are 2 % of I plus 1. The file also holds a forbidden
reflection and one measured outside the wavelength window, which the reader excludes.
"""
import os
import numpy as np

A = 5.64
B_NA, B_CL = 3.63, 9.577          # coherent scattering lengths, fm
BISO_NA, BISO_CL = 0.80, 0.90
S_TRUE, E_TRUE = 2.5e-3, 0.02
C1 = 0.3
LMIN, LMAX, LNORM = 0.8, 3.2, 1.5


def x_of(lam):
    return 2.0 * (lam - 0.5 * (LMIN + LMAX)) / (LMAX - LMIN)


def flux(lam):
    return np.exp(-C1 * (x_of(lam) - x_of(LNORM)))


def f2(h, k, l):
    s = 0.5 * np.sqrt(h * h + k * k + l * l) / A
    fna = B_NA * np.exp(-BISO_NA * s * s)
    fcl = B_CL * np.exp(-BISO_CL * s * s)
    sign = 1.0 if h % 2 == 0 else -1.0
    return (4.0 * (fna + sign * fcl)) ** 2


def observation(h, k, l, lam, beta, scale=S_TRUE):
    s = 0.5 * np.sqrt(h * h + k * k + l * l) / A
    d = 0.5 / s
    F2 = f2(h, k, l)
    sin2t = np.sin(2.0 * np.arcsin(s * lam))
    y = (1.0 + E_TRUE * 0.001 * F2 * lam ** 3 / sin2t) ** -0.5
    corr = 4.0 * d * d / (lam * lam) * flux(lam) / np.cos(np.radians(beta)) * y
    return scale * corr * F2, d


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "docs", "examples")
    rng = np.random.default_rng(20261219)
    lines = []
    seen = 0
    for h in range(0, 8):
        for k in range(0, h + 1):
            for l in range(0, k + 1):
                if h == 0 or not (h % 2 == k % 2 == l % 2):
                    continue
                s = 0.5 * np.sqrt(h * h + k * k + l * l) / A
                if s < 0.08 or s > 0.42:
                    continue
                for rep in range(2):
                    lam = rng.uniform(0.85, min(3.1, 0.9 / s))
                    beta = rng.uniform(0.0, 50.0)
                    I, d = observation(h, k, l, lam, beta)
                    sig = 0.02 * I + 1.0
                    # The second observation of a reflection is an equivalent (or Friedel) mate.
                    hh, kk, ll = (h, k, l) if rep == 0 else (-k, h, -l)
                    lines.append((hh, kk, ll, I, sig, d, beta, lam))
                    seen += 1
    # A forbidden reflection and one outside the wavelength window: listed and excluded.
    lines.append((1, 0, 0, 50.0, 5.0, A, 10.0, 1.2))
    I, d = observation(2, 0, 0, 3.5, 0.0)
    lines.append((2, 0, 0, I, 0.02 * I + 1.0, d, 0.0, 3.5))
    with open(os.path.join(out, "laue_nacl_1.hkl"), "w") as f:
        f.write("NaCl neutron Laue intensities, simulated by scripts/examples/make_laue_example.py\n")
        f.write("!   h   k   l      Iobs     Sigma  item7        d  item9     beta   lambda item12 item13\n")
        for hh, kk, ll, I, sig, d, beta, lam in lines:
            f.write("%4d%4d%4d %12.4f %10.4f %6.2f %10.6f %6.2f %8.3f %8.5f %6.2f %6.2f\n"
                    % (hh, kk, ll, I, sig, 0.0, d, 0.0, beta, lam, 0.0, 0.0))
        f.write("   0   0   0\n")
    flux_lines = "  %.5f  0.00000  0.00000  0.00000  0.00000  0.00000\n" % C1
    flux_lines += "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n" * 9
    pcr = f"""COMM NaCl single crystal, neutron Laue intensities (simulated)
! Files => Laue raw intensities: laue_nacl_1.hkl,  PCR-file: laue_nacl
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0  10   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!
! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)
   1   1   0   0   0.05000   0.45000   0.01000
 laue_nacl_1.hkl
! Lambda_min  Lambda_max  Lambda_norm
  {LMIN:.5f}  {LMAX:.5f}  {LNORM:.5f}
{flux_lines}!NCY  Eps  R_at  R_an  R_pr  R_gl
 15  0.10  1.00  1.00  1.00  1.00
      2    !Number of refined parameters
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
NaCl
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   4   0   0   0       100.000   0   0   1
!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains
   0   0   0   0   0   0  1.0000  1.0000  0.0000  0.0000    1    0    0    0
!
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Na     NA     0.00000  0.00000  0.00000  {BISO_NA:.5f}   0.02083   0   0   0    0
                   0.00     0.00     0.00     0.00      0.00
Cl     CL     0.50000  0.50000  0.50000  {BISO_CL:.5f}   0.02083   0   0   0    0
                   0.00     0.00     0.00     0.00      0.00
!-------> Profile Parameters for Pattern #  1
! Scale1    Scale2    Scale3    Scale4    Scale5    Scale6   Num_ScaleFact
  1.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1
    11.00      0.00      0.00      0.00      0.00      0.00
! Ext1      Ext2      Ext3      Ext4      Ext5      Ext6      Ext7   Ext-Model
  0.00100   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1
    21.00      0.00      0.00      0.00      0.00      0.00      0.00
!     a          b         c        alpha      beta       gamma      #Cell Info
   {A:.6f}   {A:.6f}   {A:.6f}  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
! x-Lambda/2  Slots 36 to 39
  0.00000   0.00000   0.00000   0.00000   0.00000
     0.00      0.00      0.00      0.00      0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
    0.050       0.450       1
"""
    with open(os.path.join(out, "laue_nacl.pcr"), "w") as f:
        f.write(pcr)
    print("observations:", seen + 2)


if __name__ == "__main__":
    main()
