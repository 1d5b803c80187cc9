#!/usr/bin/python3
"""Makes the three-bank time-of-flight example in docs/examples: the resolution file
tof_banks.irf (backscattering, 90-degree and low-angle banks, back-to-back exponentials with a
pseudo-Voigt), the control file tof_banks.pcr refining silicon on the three banks from a perturbed
start, tof_banks_true.pcr with the values the patterns were made with, and the patterns
tof_banks1.dat .. tof_banks3.dat. The counts of the first two banks also make tof_gsas.gsa, a
file in the GSAS form of time-of-flight data (a title, comment lines, and per bank a BANK record
followed by TOF, Y and sigma), and tof_gsas.pcr refines silicon on both of its banks without a
resolution file, the instrument's constants and peak-shape terms in the control file.

The patterns are calculated here, independently of the suite: silicon's structure factors from
gemmi's symmetry operators and Neutron92 scattering length (in 1E-12 cm, the unit of the control
file's scale), every reflection of the full sphere (which gives the multiplicities), the
time-of-flight Lorentz factor 0.5 (2 sin theta_B) d^4, peaks at T = Zero + Dtt1 d + Dtt2 d^2 whose
shape is the back-to-back exponential pair (rise alpha = alpha0 + alpha1/d, decay
beta = beta0 + beta1/d^4) convolved with a pseudo-Voigt (Gaussian variance sigma^2 = sig2 d^4 +
sig1 d^2 + sig0, Lorentzian width gamma = gam2 d^2 + gam1 d + gam0, mixed into one width and a
mixing fraction by the Thompson-Cox-Hastings rule). The convolution is formed in Fourier space from
the closed-form transforms of its three factors and sampled by an inverse FFT on a grid a quarter of
the data step fine, so no profile routine of the suite is reproduced. A flat background and Poisson
noise of a fixed seed complete each pattern.

Usage: /usr/bin/python3 scripts/examples/make_tof_banks_example.py docs/examples
"""
import math
import os
import sys

import gemmi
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


# The GSAS-form file gives the counts as they are; its reader multiplies intensities and sigmas by
# 1000 (no fac_y line), so the scale and the background of tof_gsas.pcr are 1000 times larger.
GSAS_FACTOR = 1000.0


def gsas_file(banks_counts):
    out = ["Silicon on two time-of-flight banks, in the GSAS form (TOF, Y, sigma per point)",
           "# 2 Histograms",
           "# Made by scripts/examples/make_tof_banks_example.py from the counts of tof_banks1.dat, tof_banks2.dat"]
    for n, (b, counts) in enumerate(banks_counts, 1):
        lo, step, hi = b["tof"]
        out.append("# Total flight path 20.0m, tth %.0fdeg, DIFC %.1f" % (b["angle"], b["dtt"][0]))
        out.append("BANK %d %d %d CONST %10.2f %8.2f 0 0 FXYE" % (n, len(counts), len(counts), lo, step))
        for i, c in enumerate(counts):
            out.append("%12.2f %10.1f %9.3f" % (lo + i * step, float(c), math.sqrt(max(float(c), 1.0))))
    return "\n".join(out) + "\n"


def gsas_control_file(v):
    banks = BANKS[:2]
    L = ["Silicon on two time-of-flight banks read from one GSAS file, no resolution file",
         "NPATT      2       1       1 <- Flags for patterns (1:refined, 0: excluded)",
         "W_PAT   1.000   1.000",
         "!Nph Dum Ias Nre Cry Opt Aut",
         "   1   0   0   0   0   0   0",
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int"]
    for n in (1, 2):
        L.append("  -1   9   0   0   0   0   0   0   0   0   1   0   0   0  !-> Patt#: %d" % n)
    L += ["!", "!File names of data(patterns) files", "tof_gsas.gsa", "tof_gsas.gsa", "!",
          "!Mat Pcr NLI Rpa Sym Sho", "   0   2   0   0   0   0",
          "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana"]
    for n in (1, 2):
        L.append("   0   0   1   0   0   0   3  14   0   0   0  !-> Patt#: %d" % n)
    L.append("!")
    for n in (1, 2):
        L += ["!  Bkpos        Wdt    Iabscor for Pattern#  %d" % n, "    5000.000    8.00     1"]
    L += ["!NCY  Eps  R_at  R_an  R_pr  R_gl", "  5  0.0500  1.00  1.00  1.00  1.00"]
    for n, b in enumerate(banks, 1):
        L += ["!    TOF-min      <Step>       TOF-max  -> Patt#: %d" % n, "   %.4f      %.4f  %.4f" % b["tof"]]
    L += ["!", "!", "       6    !Number of refined parameters", "!"]
    for n, b in enumerate(banks, 1):
        i = n - 1
        L += ["!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# %d" % n,
              "   %7.3f   %5.2f  %9.3f    0.00    %6.3f    0.00   %7.3f    0.00   0"
              % (v["zero"][i], 10 * n + 1, b["dtt"][0], b["dtt"][1], b["angle"]),
              "!   Background coefficients/codes  for Pattern#  %d  (Polynomial of 6th degree)" % n,
              "  %10.3f       0.000       0.000       0.000       0.000       0.000" % (GSAS_FACTOR * v["bkg"][i]),
              "       %5.2f        0.00        0.00        0.00        0.00        0.00" % (10 * n + 21)]
    L += ["!-------------------------------------------------------------------------------",
          "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00",
          "!-------------------------------------------------------------------------------",
          "Si", "!", "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More",
          "   1   0   0   0   0   0   0        448.3200   0   0",
          "!Contributions (0/1) of this phase to the  2 patterns", " 1 1"]
    for n in (1, 2):
        L += ["!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  %d" % n, "   0   9   -1      0      0",
              "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  %d" % n,
              "  0.000  0.000  1.000  1.000  0.000  0.000  0.000"]
    L += ["!", "!", "F d 3 m                  <--Space group symbol",
          "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
          "Si     SI      0.12500  0.12500  0.12500   %7.5f   0.04167   0   0   0    0" % v["biso"],
          "                  0.00     0.00     0.00      0.00      0.00"]
    for n, b in enumerate(banks, 1):
        i = n - 1
        L += ["!-------> Profile Parameters for Pattern #  %d" % n,
              "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model",
              " %11.5E   0.0000   0.0000   0.0000   0.0000   0.0000       0" % (GSAS_FACTOR * v["scale"][i]),
              "    %8.2f     0.00     0.00     0.00     0.00     0.00" % (10 * n + 41),
              "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model",
              "      0.000    %7.3f      0.000      0.000      0.000      0.000      0.000   0" % b["sigma"],
              "       0.00       0.00       0.00       0.00       0.00       0.00       0.00",
              "!    Gam-2     Gam-1     Gam-0     LStr       LSiz",
              "     0.000    %6.3f     0.000     0.000     0.000" % b["gamma"],
              "      0.00      0.00      0.00      0.00      0.00",
              "!     a          b         c        alpha      beta       gamma      #Cell Info",
              "   %8.6f   %8.6f   %8.6f  90.000000  90.000000  90.000000" % (v["a"], v["a"], v["a"]),
              "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
              "!      Pref1      Pref2        alph0       beta0       alph1       beta1",
              "    0.000000    0.000000    %8.6f    %8.6f    %8.6f    %8.6f" % b["alfbe"],
              "        0.00        0.00        0.00        0.00        0.00        0.00",
              "!Additional shape parameters",
              "   0.00000    0.00   0.00000    0.00            Shape: Shp1 CShp1 & Shp2 CShp2"]
    L += ["!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", "    3000.000   15000.000       1"]
    return "\n".join(L) + "\n"


def silicon_reflections(a, d_min, d_max, biso, occupancy):
    """d-spacings, multiplicities and squared structure factors of silicon (F d -3 m, origin at -3m, atom at 8a),
    the reflections of the full sphere grouped by d and |F|^2."""
    sg = gemmi.SpaceGroup("F d -3 m:2")
    sites = []
    for op in sg.operations():
        p = np.array(op.apply_to_xyz([0.125, 0.125, 0.125])) % 1.0
        if not any(np.allclose((p - q + 0.5) % 1.0 - 0.5, 0, atol=1e-6) for q in sites):
            sites.append(p)
    assert len(sites) == 8
    b_si = gemmi.Element("Si").neutron92.get_coefs()[0] / 10.0  # fm -> 1E-12 cm
    m = int(a / d_min) + 1
    h, k, l = np.meshgrid(*(np.arange(-m, m + 1),) * 3, indexing="ij")
    h, k, l = h.ravel(), k.ravel(), l.ravel()
    q2 = (h * h + k * k + l * l) / (a * a)
    keep = (q2 > 0) & (q2 <= 1 / d_min ** 2) & (q2 >= 1 / d_max ** 2)
    h, k, l, q2 = h[keep], k[keep], l[keep], q2[keep]
    f = np.zeros(h.shape, complex)
    for p in sites:
        f += np.exp(2j * np.pi * (h * p[0] + k * p[1] + l * p[2]))
    f2 = (occupancy * b_si * np.abs(f)) ** 2 * np.exp(-2 * biso * q2 / 4)
    groups = {}
    for dd, ff in zip(1 / np.sqrt(q2), f2):
        if ff < 1e-8:
            continue
        key = (round(dd, 6), round(ff, 6))
        groups[key] = groups.get(key, 0) + 1
    return [(dd, mult, ff) for (dd, ff), mult in sorted(groups.items())]


def tch(hg, hl):
    """Thompson-Cox-Hastings total width and Lorentzian fraction of a pseudo-Voigt."""
    h = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
         + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    q = hl / h
    return h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3


def profile_on_grid(t0, alpha, beta, h, eta, x0, step, n):
    """The unit-area back-to-back exponentials convolved with a pseudo-Voigt of width h and
    fraction eta, centred at t0, at x0 + j step for j < n, as the inverse transform of the product
    of the factors' transforms."""
    w = 2 * np.pi * np.fft.fftfreq(n, d=step)
    pair = alpha * beta / (alpha + beta) * (1 / (alpha - 1j * w) + 1 / (beta + 1j * w))
    gauss = np.exp(-0.5 * w * w * h * h / (8 * math.log(2)))
    lorentz = np.exp(-0.5 * h * np.abs(w))
    spectrum = pair * ((1 - eta) * gauss + eta * lorentz) * np.exp(1j * w * (x0 - t0))
    return np.fft.ifft(spectrum).real / step


def bank_pattern(b, v, i):
    """The calculated counts of bank b (index i) at the true values v."""
    lo, step, hi = b["tof"]
    x = lo + step * np.arange(int(round((hi - lo) / step)) + 1)
    zero, dtt1, dtt2 = v["zero"][i], b["dtt"][0], b["dtt"][1]
    alpha0, beta0, alpha1, beta1 = b["alfbe"]
    sin_bank = 2 * math.sin(math.radians(b["angle"] / 2))
    # d range: the peaks whose centre lies within the pattern or a few widths beyond it.
    def d_of(t):
        return (-dtt1 + math.sqrt(dtt1 ** 2 + 4 * dtt2 * (t - zero))) / (2 * dtt2)
    refl = silicon_reflections(v["a"], d_of(lo - 400), d_of(hi + 400), v["biso"], 0.04167 * 192 / 8)
    fine = 4  # grid points per data step
    n = 1 << int(math.ceil(math.log2(fine * len(x) + 1)))
    y = np.full(x.shape, v["bkg"][i], float)
    for d, mult, f2 in refl:
        t0 = zero + dtt1 * d + dtt2 * d * d
        alpha = alpha0 + alpha1 / d
        beta = beta0 + beta1 / d ** 4
        sigma2 = (v["sig1"][i] + b["sigma"]) * d * d
        gamma = b["gamma"] * d
        h, eta = tch(2.35482 * math.sqrt(sigma2), gamma)
        # The grid starts half a period before the peak, on a data point.
        first = int(math.floor((t0 - lo) / step)) - n // (2 * fine)
        grid = profile_on_grid(t0, alpha, beta, h, eta, lo + first * step, step / fine, n)
        on_data = grid[::fine]
        j = np.arange(len(on_data)) + first
        ok = (j >= 0) & (j < len(x))
        y[j[ok]] += v["scale"][i] * mult * 0.5 * sin_bank * d ** 4 * f2 * on_data[ok]
    return y


def main():
    folder = sys.argv[1]
    rng = np.random.default_rng(11)
    counts = []
    for n, b in enumerate(BANKS, 1):
        y = bank_pattern(b, TRUE, n - 1)
        counts.append(rng.poisson(y))
        open(os.path.join(folder, "tof_banks%d.dat" % n), "w").write(pattern_file(b, counts[-1]))
    open(os.path.join(folder, "tof_gsas.gsa"), "w").write(gsas_file(list(zip(BANKS[:2], counts[:2]))))
    open(os.path.join(folder, "tof_gsas.pcr"), "w").write(gsas_control_file(START))
    open(os.path.join(folder, "tof_banks.irf"), "w").write(resolution_file())
    open(os.path.join(folder, "tof_banks.pcr"), "w").write(control_file(START, -1))
    open(os.path.join(folder, "tof_banks_true.pcr"), "w").write(control_file(TRUE, -1))


if __name__ == "__main__":
    main()
