#!/usr/bin/python3
"""Reference of the Voigt breadths equivalent to a pseudo-Voigt: for each (H, eta) the Gaussian
and Lorentzian FWHM that the breadth formulas give, and the FWHM of the Voigt profile with those
breadths, measured on scipy.special.voigt_profile (an independent Voigt).

    /usr/bin/python3 scripts/reference/refinement_data_voigt_breadths.py > tests/data/refinement_data/voigt_breadths.txt
"""
import math

import numpy as np
from scipy.optimize import brentq
from scipy.special import voigt_profile


def breadths(h, eta):
    a = 2.0 * (eta / math.pi + (1.0 - eta) / 2.1289341)
    b = h / a
    if a < 0.63661975:
        return 2.0 * b / 2.1289341, 0.0
    g = 2.0 * b * ((1.8706 * a - 2.2043) * a + 0.642 + 1.4187 * math.sqrt(a - 0.63661975)) / 2.1289341
    l = 0.63661975 * b * ((-1.7756 * a - 0.4803) * a + 2.0207)
    # Near the pure Lorentzian the fit's Gaussian dips below zero: no breadth is negative.
    return max(g, 0.0), l


def voigt_fwhm(g, l):
    sigma = g / (2.0 * math.sqrt(2.0 * math.log(2.0)))
    gamma = l / 2.0
    if sigma == 0.0:
        return l
    peak = voigt_profile(0.0, sigma, gamma)
    return 2.0 * brentq(lambda x: voigt_profile(x, sigma, gamma) - 0.5 * peak, 1e-9, 10.0 * (g + l))


print("# H eta Gaussian Lorentzian Voigt_FWHM (scipy.special.voigt_profile)")
for h in (0.05, 0.1, 0.5):
    for eta in (0.0, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0):
        g, l = breadths(h, eta)
        print("%.4f %.2f %.8e %.8e %.8e" % (h, eta, g, l, voigt_fwhm(g, l)))
