#!/usr/bin/python3
"""Makes the high-resolution time-of-flight example in docs/examples: tof_sharp.gsa, one bank of
silicon in the GSAS x-y-sigma form (FXYE) on logarithmic bins (SLOG: each time of flight 1.0004
times the one before), as a spallation source's high-resolution bank writes it; tof_sharp.instprm,
the bank's instrument parameters in the key:value form of a GSAS-II instrument parameter file;
and tof_sharp.pcr, which refines silicon from the start that the control-file guide's table
makes of that file (alph1, beta0 and beta1 among the refined parameters, alph1 within limits:
with alpha times the Gaussian width above 30 at every d the leading edge of each peak is the
Gaussian's, and the pattern hardly determines alph1).

The bank's constants are those of a real high-resolution bank: the rise alpha = alph1/d with
alph1 4.0, the decay beta = beta0 + beta1/d^4 with beta0 0.001 and beta1 3.63 per microsecond,
the Gaussian variance sigma^2 = 403.35 d^4 + 10 d^2 and no Lorentzian width (X = Y = Z = 0).
beta times the Gaussian width runs from 7 at the longest d to over 300 at the shortest. The
sample's peaks (the pattern's true values) rise and decay a little more slowly than the
instrument file says, as a sample's do: alph1 3.3, beta0 0.004, beta1 3.0.

The pattern is calculated here, independently of the suite: silicon's structure factors and
multiplicities as scripts/examples/make_tof_banks_example.py makes them (gemmi's symmetry
operators, Neutron92 scattering length), the time-of-flight Lorentz factor 0.5 (2 sin theta_B)
d^4, peaks at T = Zero + difC d + difA d^2 whose shape is the back-to-back exponential pair
convolved with the Gaussian in closed form, N (exp(u) erfc(y) + exp(v) erfc(z)), formed with
scipy's scaled complementary error function erfcx so that no exponential leaves the range of a
double. The profile is sampled at the bin centres. A flat background and Poisson noise of a fixed
seed complete the pattern.

Usage: /usr/bin/python3 scripts/examples/make_tof_sharp_example.py docs/examples
"""
import math
import os
import sys

import numpy as np
from scipy.special import erfc, erfcx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_tof_banks_example import silicon_reflections  # noqa: E402

# The instrument file: diffractometer constants, bank angle and peak-shape terms.
INSTRUMENT = {"Zero": -8.5, "difC": 22600.0, "difA": -0.9, "difB": 0.0, "2-theta": 90.0, "alpha": 4.0,
              "beta-0": 0.001, "beta-1": 3.63, "beta-q": 0.0, "sig-0": 0.0, "sig-1": 10.0, "sig-2": 403.35,
              "sig-q": 0.0, "X": 0.0, "Y": 0.0, "Z": 0.0}
# The sample's pattern: the refined quantities' true values.
TRUE = dict(zero=-6.0, scale=120.0, bkg=100.0, biso=0.45, alph1=3.3, beta0=0.004, beta1=3.0)
A = 5.43100
T_FIRST, T_LAST, LOG_STEP = 10170.0, 72300.0, 0.0004
# The GSAS-form reader multiplies intensities and sigmas by 1000 (no fac_y line): the control
# file's scale and background are 1000 times the counts'.
GSAS_FACTOR = 1000.0


def instprm_file():
    lines = ["#Instrument parameters of a high-resolution time-of-flight bank, in the key:value form of a",
             "#GSAS-II instrument parameter file (made by scripts/examples/make_tof_sharp_example.py)",
             "Type:PNT", "fltPath:63.18", "Azimuth:0.0"]
    lines += ["%s:%s" % (k, repr(v)) for k, v in INSTRUMENT.items()]
    return "\n".join(lines) + "\n"


def bin_centres():
    n = int(math.floor(math.log(T_LAST / T_FIRST) / math.log1p(LOG_STEP))) + 1
    return T_FIRST * (1.0 + LOG_STEP) ** np.arange(n)


def peak(dt, alpha, beta, sigma2):
    """Unit-area back-to-back exponentials (rise alpha, decay beta) convolved with a Gaussian of
    variance sigma2, at the offsets dt."""
    w = math.sqrt(2.0 * sigma2)
    n = alpha * beta / (2.0 * (alpha + beta))

    def side(rate, sign):
        # exp(u) erfc(y) with u = rate (rate sigma2 + 2 sign dt) / 2, y = (rate sigma2 + sign dt) / w;
        # u - y^2 = -dt^2 / (2 sigma2).
        y = (rate * sigma2 + sign * dt) / w
        u = 0.5 * rate * (rate * sigma2 + 2.0 * sign * dt)
        scaled = np.exp(-dt * dt / (2.0 * sigma2)) * erfcx(np.maximum(y, 0.0))
        return np.where(y >= 0.0, scaled, np.exp(np.minimum(u, 0.0)) * erfc(np.minimum(y, 0.0)))

    return n * (side(alpha, 1.0) + side(beta, -1.0))


def bank_pattern(x, v):
    ins = INSTRUMENT
    zero, difc, difa = v["zero"], ins["difC"], ins["difA"]
    sin_bank = 2.0 * math.sin(math.radians(ins["2-theta"] / 2.0))

    def d_of(t):
        return (-difc + math.sqrt(difc * difc + 4.0 * difa * (t - zero))) / (2.0 * difa)

    refl = silicon_reflections(A, d_of(x[0] - 400.0), d_of(x[-1] + 4000.0), v["biso"], 0.04167 * 192 / 8)
    y = np.full(x.shape, v["bkg"], float)
    for d, mult, f2 in refl:
        t0 = zero + difc * d + difa * d * d
        alpha = v["alph1"] / d
        beta = v["beta0"] + v["beta1"] / d ** 4
        sigma2 = ins["sig-2"] * d ** 4 + ins["sig-1"] * d * d + ins["sig-0"]
        y += v["scale"] * mult * 0.5 * sin_bank * d ** 4 * f2 * peak(x - t0, alpha, beta, sigma2)
    return y


def gsas_file(x, counts):
    out = ["Silicon on a high-resolution time-of-flight bank, logarithmic bins",
           "# 1 Histograms",
           "# Made by scripts/examples/make_tof_sharp_example.py",
           "# Total flight path 63.18m, tth 90deg, DIFC 22600.0",
           "BANK 1 %d %d SLOG %10.0f %10.0f %10.7f 0 FXYE" % (len(x), len(x), x[0], x[-1], LOG_STEP)]
    for t, c in zip(x, counts):
        out.append("%16.6f %12.1f %10.3f" % (t, float(c), math.sqrt(max(float(c), 1.0))))
    return "\n".join(out) + "\n"


def control_file():
    ins = INSTRUMENT
    start = dict(zero=ins["Zero"], scale=135.0, bkg=95.0, biso=0.60)
    L = ["Silicon on a high-resolution time-of-flight bank, from the constants of its instrument file",
         "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)",
         "W_PAT   1.000",
         "!Nph Dum Ias Nre Cry Opt Aut",
         "   1   0   0   1   0   0   0",
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int",
         "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0  !-> Patt#: 1",
         "!", "!File names of data(patterns) files", "tof_sharp.gsa", "!",
         "!Mat Pcr NLI Rpa Sym Sho", "   0   1   0   0   0   0",
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
         "   0   0   1   0   0   0   3  14   0   0   0  !-> Patt#: 1",
         "!",
         "!  Bkpos        Wdt    Iabscor for Pattern#  1", "   30000.000    8.00     1",
         "!NCY  Eps  R_at  R_an  R_pr  R_gl", " 20  0.0500  1.00  1.00  1.00  1.00",
         "!    TOF-min      <Step>       TOF-max  -> Patt#: 1",
         "  %10.4f      8.0000  %10.4f" % (T_FIRST, T_LAST),
         "!", "!", "       7    !Number of refined parameters", "!",
         "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 1",
         "   %7.3f   11.00  %9.3f    0.00    %6.3f    0.00   %7.3f    0.00   0"
         % (start["zero"], ins["difC"], ins["difA"], ins["2-theta"]),
         "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)",
         "  %10.3f       0.000       0.000       0.000       0.000       0.000" % (GSAS_FACTOR * start["bkg"]),
         "       21.00        0.00        0.00        0.00        0.00        0.00",
         "!-------------------------------------------------------------------------------",
         "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00",
         "!-------------------------------------------------------------------------------",
         "Si", "!", "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More",
         "   1   0   0   0   0   0   0        448.3200   0   0",
         "!Contributions (0/1) of this phase to the  1 patterns", " 1",
         "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1", "   0   9   -1      0      0",
         "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
         "!", "!", "F d 3 m                  <--Space group symbol",
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
         "Si     SI      0.12500  0.12500  0.12500   %7.5f   0.04167   0   0   0    0" % start["biso"],
         "                  0.00     0.00     0.00     31.00      0.00",
         "!-------> Profile Parameters for Pattern #  1",
         "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model",
         " %11.5E   0.0000   0.0000   0.0000   0.0000   0.0000       0" % (GSAS_FACTOR * start["scale"]),
         "       41.00     0.00     0.00     0.00     0.00     0.00",
         "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model",
         "    %7.3f    %7.3f    %7.3f      0.000      0.000      0.000      0.000   0"
         % (ins["sig-2"], ins["sig-1"], ins["sig-0"]),
         "       0.00       0.00       0.00       0.00       0.00       0.00       0.00",
         "!    Gam-2     Gam-1     Gam-0     LStr       LSiz",
         "    %6.3f    %6.3f    %6.3f     0.000     0.000" % (ins["Y"], ins["X"], ins["Z"]),
         "      0.00      0.00      0.00      0.00      0.00",
         "!     a          b         c        alpha      beta       gamma      #Cell Info",
         "   %8.6f   %8.6f   %8.6f  90.000000  90.000000  90.000000" % (A, A, A),
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
         "!      Pref1      Pref2        alph0       beta0       alph1       beta1",
         "    0.000000    0.000000    0.000000    %8.6f    %8.6f    %8.6f" % (ins["beta-0"], ins["alpha"], ins["beta-1"]),
         "        0.00        0.00        0.00       61.00       51.00       71.00",
         "!Absorption correction parameters",
         "   0.00000    0.00   0.00000    0.00            ABS: ABSCOR1  ABSCOR2",
         # alpha times the Gaussian width is 30 and more at every d: the leading edge is the
         # Gaussian's, and alph1 is hardly determined; limits keep it positive.
         "! Limits for selected parameters :",
         "   5      0.5000     20.0000      0.0000   0  Alpha1",
         "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot",
         "   %9.3f   %9.3f       1" % (T_FIRST, T_LAST)]
    return "\n".join(L) + "\n"


def main():
    folder = sys.argv[1]
    x = bin_centres()
    rng = np.random.default_rng(17)
    counts = rng.poisson(bank_pattern(x, TRUE))
    open(os.path.join(folder, "tof_sharp.gsa"), "w").write(gsas_file(x, counts))
    open(os.path.join(folder, "tof_sharp.instprm"), "w").write(instprm_file())
    open(os.path.join(folder, "tof_sharp.pcr"), "w").write(control_file())


if __name__ == "__main__":
    main()
