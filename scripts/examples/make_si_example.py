#!/usr/bin/python3
"""Makes the silicon example patterns of docs/examples: si.dat, the X-ray pattern of the silicon
standard of si.pcr with a slightly different zero (0.025), scale (0.011) and displacement factor
(0.60), which the example's refinement finds back; si_irf.dat, the same silicon with the
Thompson-Cox-Hastings peaks of si_irf.pcr and its resolution file si_irf.irf (the true values in
si_irf_true.pcr); and two_patterns_si_n.dat, the 1.594 A neutron
pattern of the model in two_patterns_si_n_calc.pcr (zero 0.012, scale 2.0), the second
pattern of two_patterns_si.pcr: the silicon of si.dat (B 0.60) in neutrons, so that the two
patterns refine one model (its true values in two_patterns_si_true.pcr).

The pattern is calculated here, independently of the suite: silicon (F d -3 m, origin at -3m,
atom at 8a) from gemmi's symmetry operators, IT92 form factors and Cromer-Liberman anomalous
terms at each wavelength of the Cu K-alpha1/K-alpha2 doublet (intensity ratio 0.5), or the
Neutron92 scattering length (in 1E-12 cm, the unit of the control file's scale), every
reflection of the full sphere (which gives the multiplicities), the Lorentz-polarisation factor
(1 + Cthm cos^2 2theta) / (2 sin^2 theta cos theta) of the control file's Cthm (X-rays; the
Lorentz factor alone for neutrons), pseudo-Voigt
peaks of the control file's U, V, W and mixing parameter spread over the control file's peak
range (Wdt = 8 widths either side), the control file's linear background in 2theta/Bkpos - 1,
and Poisson noise of a fixed seed.

Usage: /usr/bin/python3 scripts/examples/make_si_example.py docs/examples
"""
import math
import os
import sys

import gemmi
import numpy as np

A = 5.431
OCCUPANCY = 0.04167 * 192 / 8  # the control file's occupancy as a fraction of the site
ETA, BKPOS, BACKGROUND, WDT = 0.5, 40.0, (120.0, -3.5), 8.0
CASES = {
    "si": dict(xray=True, zero=0.025, scale=0.011, biso=0.60, uvw=(0.004133, -0.007618, 0.006255),
               waves=((1.540560, 1.0), (1.544390, 0.5)), cthm=0.91, range=(10.0, 0.02, 120.0), seed=7),
    # The pattern of si_irf.pcr: Thompson-Cox-Hastings peaks whose Gaussian width is that of the
    # resolution file si_irf.irf plus the sample's, and whose Lorentzian width Y/cos(theta) is the
    # file's plus the sample's size broadening (Y 0.005 + 0.013961).
    "si_irf": dict(xray=True, zero=0.025, scale=0.011, biso=0.60, uvw=(0.004133, -0.007618, 0.006255),
                   lorentz_y=0.018961, waves=((1.540560, 1.0), (1.544390, 0.5)), cthm=0.91,
                   range=(10.0, 0.02, 120.0), seed=23),
    "two_patterns_si_n": dict(xray=False, zero=0.012, scale=2.0, biso=0.60, uvw=(0.15, -0.30, 0.25),
                              waves=((1.594, 1.0),), cthm=0.0, range=(10.0, 0.02, 150.0), seed=13),
}


def sites():
    sg = gemmi.SpaceGroup("F d -3 m:2")
    out = []
    for op in sg.operations():
        p = np.array(op.apply_to_xyz([0.125] * 3)) % 1.0
        if not any(np.allclose((p - q + 0.5) % 1.0 - 0.5, 0, atol=1e-6) for q in out):
            out.append(p)
    assert len(out) == 8
    return out


def tch_width_eta(hg, hl):
    """Total width and mixing of the pseudo-Voigt that stands for a Voigt of Gaussian and
    Lorentzian widths hg, hl (Thompson, Cox and Hastings, J. Appl. Cryst. 20 (1987) 79)."""
    h = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
         + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    q = hl / h
    return h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3


def pattern(c):
    thmin, step, thmax = c["range"]
    u, v, w = c["uvw"]
    x = thmin + step * np.arange(int(round((thmax - thmin) / step)) + 1)
    y = BACKGROUND[0] + BACKGROUND[1] * (x / BKPOS - 1.0)
    si = gemmi.Element("Si")
    positions = sites()
    for lam, weight in c["waves"]:
        s_max = math.sin(math.radians(min(thmax + 5, 179) / 2)) / lam
        m = int(2 * s_max * A) + 1
        h, k, l = (v.ravel() for v in np.meshgrid(*(np.arange(-m, m + 1),) * 3, indexing="ij"))
        q2 = (h * h + k * k + l * l) / A ** 2
        keep = (q2 > 0) & (q2 <= (2 * s_max) ** 2)
        h, k, l, q2 = h[keep], k[keep], l[keep], q2[keep]
        if c["xray"]:
            fp, fpp = gemmi.cromer_liberman(z=si.atomic_number, energy=gemmi.hc / lam)
            f0 = np.array([si.it92.calculate_sf(s) for s in q2 / 4])
            form = (f0 + fp + 1j * fpp) * np.exp(-c["biso"] * q2 / 4)
        else:
            form = si.neutron92.get_coefs()[0] / 10.0 * np.exp(-c["biso"] * q2 / 4)  # fm -> 1E-12 cm
        geometric = np.zeros(h.shape, complex)
        for p in positions:
            geometric += np.exp(2j * np.pi * (h * p[0] + k * p[1] + l * p[2]))
        f2 = np.abs(OCCUPANCY * form * geometric) ** 2
        sin_t = lam * np.sqrt(q2) / 2
        theta = np.arcsin(sin_t)
        position = np.degrees(2 * theta) + c["zero"]
        lp = (1 + c["cthm"] * np.cos(2 * theta) ** 2) / (2 * sin_t ** 2 * np.cos(theta))
        width = np.sqrt(u * np.tan(theta) ** 2 + v * np.tan(theta) + w)
        mixing = np.full(width.shape, ETA)
        if "lorentz_y" in c:
            width, mixing = tch_width_eta(width, c["lorentz_y"] / np.cos(theta))
        area = c["scale"] * weight * lp * f2
        for t0, a0, h0, eta in zip(position, area, width, mixing):
            if a0 < 1e-9:
                continue
            near = np.abs(x - t0) <= WDT * h0
            d = x[near] - t0
            lor = (2 / (np.pi * h0)) / (1 + 4 * d * d / (h0 * h0))
            gau = (2 * math.sqrt(math.log(2) / math.pi) / h0) * np.exp(-4 * math.log(2) * d * d / (h0 * h0))
            y[near] += a0 * (eta * lor + (1 - eta) * gau)
    return np.random.default_rng(c["seed"]).poisson(y)


def main():
    for name, c in CASES.items():
        counts = pattern(c)
        with open(os.path.join(sys.argv[1], name + ".dat"), "w") as out:
            out.write("%.1f %.2f %.1f\n" % c["range"])
            for i in range(0, len(counts), 10):
                out.write(" ".join(str(int(n)) for n in counts[i:i + 10]) + "\n")


if __name__ == "__main__":
    main()
