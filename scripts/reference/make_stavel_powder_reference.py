#!/usr/bin/python3
"""Reference powder pattern of a fault-free close-packed crystal for the stavel process test.

Run with Debian's interpreter: /usr/bin/python3 scripts/reference/make_stavel_powder_reference.py
It writes tests/data/stavel/fcc_powder_gemmi.txt for the control file
tests/data/stavel/fcc_perfect.flts: nickel layers (a = 2.5 A) stacked A B C without faults are the
fcc crystal, here in its hexagonal setting (R -3 m, c = 3 layer spacings). gemmi gives |F|^2 of every
hkl of the sphere (neutrons); each reflection gets the powder Lorentz factor 2/(sin t sin 2t) and is
spread with the Thompson-Cox-Hastings pseudo-Voigt of the control file's PSEUDO-VOIGT line.
The program integrates the rods (h k l >= 0) in steps of the grid that start where each rod enters
the range, and puts a step's intensity on one grid point; the reference puts each reflection on the
point of the step that holds it, with the widths of that point, so the two agree point by point.
The result is known up to one scale factor (scattering length units, the half sphere of the rods):
the test fits it and compares the counts within their Poisson noise.
Columns: 2theta (degrees) and the unscaled intensity at every point of the .dat grid.
"""
import math
import os

import gemmi
import numpy as np

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "stavel")

LAMBDA = 1.5406
A = 2.5
SPACING = A * math.sqrt(2.0 / 3.0)
TH2_MIN, TH2_MAX, STEP = 30.0, 100.0, 0.02
U, V, W, X, DG, DL = 0.02, -0.01, 0.01, 0.0, 10000.0, 10000.0


ALPHA = 0.999  # the coherence kept from one layer to the next in the program's infinite crystal


def rod_factors():
    """|F|^2 and the offset l_p (in layer spacings) of the reflections of every (h, k) rod, from gemmi."""
    small = gemmi.SmallStructure()
    small.cell = gemmi.UnitCell(A, A, 3 * SPACING, 90, 90, 120)
    small.spacegroup_hm = "R -3 m:H"
    site = gemmi.SmallStructure.Site()
    site.label = "Ni1"
    site.element = gemmi.Element("Ni")
    site.fract = gemmi.Fractional(0, 0, 0)
    site.occ = 1.0
    site.u_iso = 0.0
    small.add_site(site)
    small.setup_cell_images()
    calc = gemmi.StructureFactorCalculatorN(small.cell)
    dmin = LAMBDA / 2
    hmax = int(A / dmin) + 2
    rods = {}
    for h in range(-hmax, hmax + 1):
        for k in range(-hmax, hmax + 1):
            f2 = [abs(calc.calculate_sf_from_small_structure(small, [h, k, big_l])) ** 2 for big_l in range(3)]
            on = [big_l for big_l in range(3) if f2[big_l] > 1e-6]
            if len(on) != 1:
                raise SystemExit("rod %d %d: reflections at %s" % (h, k, on))
            rods[(h, k)] = (f2[on[0]], on[0] / 3.0)
    return rods


def rod_integral(l, lp):
    """Integral of the rod profile of one reflection per period, from lp - 1/2 to l (continuous)."""
    u = l - lp
    n = np.round(u)
    r = (1 + ALPHA) / (1 - ALPHA)
    return n + np.arctan(r * np.tan(math.pi * (u - n))) / math.pi


def main():
    theta_min = math.radians(TH2_MIN) / 2
    theta_max = math.radians(TH2_MAX) / 2
    dt = math.radians(STEP) / 2
    n = int(round((theta_max - theta_min) / dt)) + 1  # the end point is on the grid
    g = math.radians(120)
    a0 = b0 = 1 / (A * math.sin(g)) ** 2
    d0 = -2 * math.cos(g) / (A * A * math.sin(g) ** 2)
    c0 = 1 / SPACING ** 2
    ln2 = math.log(2.0)
    r2d = 180.0 / math.pi
    q_max = 2 * math.sin(theta_max) / LAMBDA
    q2_min = (2 * math.sin(theta_min) / LAMBDA) ** 2
    spectrum = np.zeros(n + 1)
    rods = 0
    for (h, k), (f2, lp) in rod_factors().items():
        q2_hk = a0 * h * h + b0 * k * k + d0 * h * k
        if q2_hk > q_max * q_max:
            continue
        if (h, k) == (0, 0):
            theta0 = max(theta_min, min(theta_max, dt))
            l0 = math.sqrt(math.sin(theta0) ** 2 * 4 / LAMBDA ** 2 / c0)
        else:
            theta0 = math.asin(min(1.0, LAMBDA * math.sqrt(q2_hk) / 2))
            l0 = 0.0
            if theta0 < theta_min:
                l0 = math.sqrt((q2_min - q2_hk) / c0)
                theta0 = math.asin(min(1.0, LAMBDA * math.sqrt(c0 * l0 * l0 + q2_hk) / 2))
        steps = int(round((theta_max - 1e-10 - theta0) / dt + 1.0))
        s = np.arange(steps)
        theta_s = theta0 + s * dt
        delta = np.minimum(theta_max - theta_s, dt)
        sn = np.sin(theta_s + delta)
        l_hi = np.sqrt(np.maximum(0.0, (sn * sn * 4 / LAMBDA ** 2 - q2_hk) / c0))
        l_lo = np.concatenate(([l0], l_hi[:-1]))
        tm = theta_s + 0.5 * delta
        x = f2 * (rod_integral(l_hi, lp) - rod_integral(l_lo, lp)) * 2 / (np.sin(tm) * np.sin(2 * tm))
        i = int((theta0 - theta_min) / dt) + 1 + s
        keep = (i >= 1) & (i <= n)
        np.add.at(spectrum, i[keep], x[keep])
        rods += 1
    ref = np.zeros(n + 1)
    kk = np.arange(n + 1, dtype=float)
    for i in range(1, n + 1):
        if spectrum[i] == 0.0:
            continue
        theta = theta_min + i * dt
        t, c = math.tan(theta), math.cos(theta)
        hg2 = (U * t + V) * t + W + 4 * ln2 * LAMBDA ** 2 * r2d ** 2 / (math.pi * DG ** 2 * c * c)
        hl = X * t + (2 * LAMBDA / math.pi) * r2d / (DL * c)
        hg = math.sqrt(hg2)
        H = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
             + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
        q = hl / H
        eta = max(1e-6, 1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3)
        xx = (kk - i) * STEP / H
        ref += spectrum[i] * (math.sqrt(4 * ln2 / math.pi) * (1 - eta) * np.exp(-4 * ln2 * xx * xx)
                              + (2 * eta / math.pi) / (1 + 4 * xx * xx)) * STEP / H
    with open(os.path.join(OUT, "fcc_powder_gemmi.txt"), "w") as f:
        f.write("# 2theta intensity (unscaled) of tests/data/stavel/fcc_perfect.flts: %d rods of the fcc\n" % rods)
        f.write("# crystal, |F|^2 by gemmi %s (neutrons), Lp, TCH pseudo-Voigt; scripts/reference/make_stavel_powder_reference.py\n"
                % gemmi.__version__)
        for i in range(1, n + 1):
            f.write("%.4f %.9g\n" % (TH2_MIN + (i - 1) * STEP, ref[i]))


if __name__ == "__main__":
    main()
