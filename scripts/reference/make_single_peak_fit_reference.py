#!/usr/bin/python3
"""Makes tests/data/plotter/single_peak_fit_reference.txt: simulated patterns for the plotter's single-peak
fits with the minimum of an independent least-squares fit of the same model on the same counts.

Three cases:
  cw_doublet  pseudo-Voigt peaks (Lorentzian area share eta), Caglioti FWHM
              H = sqrt(U tan^2 + V tan + W), a K-alpha-1/K-alpha-2 pair of intensity ratio R,
              linear background; fitted with scipy.optimize.least_squares.
  tof         back-to-back exponentials convolved with a Gaussian of variance
              sigma1 d^2 + sigma0 (closed form with scipy.special.erfcx), linear background;
              fitted with scipy.optimize.least_squares.
  cw_fityk    symmetric single-wavelength pseudo-Voigt peaks of their own widths and shapes,
              fitted by Debian's fityk (cfityk: PseudoVoigt + Linear); its centre, area and FWHM.

Counts are Poisson draws of the model (fixed seed); the fits weight by 1/sqrt(counts). Standard
deviations are sqrt(diag((J^T J)^-1)) of the weighted Jacobian at the minimum (central
differences).

Usage: /usr/bin/python3 scripts/reference/make_single_peak_fit_reference.py tests/data/plotter/single_peak_fit_reference.txt
"""
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.optimize import least_squares
from scipy.special import erfcx

RNG = np.random.default_rng(20261220)


# ---------------------------------------------------------------- constant wavelength
def pseudo_voigt(dx, h, eta):
    """Unit-area pseudo-Voigt of FWHM h, Lorentzian area share eta, cut beyond 40 FWHM."""
    g = 2.0 / h * math.sqrt(math.log(2.0) / math.pi) * np.exp(-4.0 * math.log(2.0) * (dx / h) ** 2)
    lor = 2.0 / (math.pi * h) / (1.0 + 4.0 * (dx / h) ** 2)
    return np.where(np.abs(2.0 * dx / h) < 80.0, eta * lor + (1.0 - eta) * g, 0.0)


def caglioti(two_theta, u, v, w):
    t = math.tan(math.radians(two_theta / 2.0))
    return math.sqrt(u * t * t + v * t + w)


def cw_model(p, x, n_peaks, x_lo, x_hi, lambda_ratio):
    """p: R, U, V, W, eta0, b_lo, b_hi, then (2theta, I) per peak."""
    ratio, u, v, w, eta0, b_lo, b_hi = p[:7]
    y = b_lo + (b_hi - b_lo) * (x - x_lo) / (x_hi - x_lo)
    for j in range(n_peaks):
        pos, inten = p[7 + 2 * j], p[8 + 2 * j]
        y = y + inten / (1.0 + ratio) * pseudo_voigt(x - pos, caglioti(pos, u, v, w), eta0)
        if lambda_ratio != 1.0:
            th2 = math.asin(math.sin(math.radians(pos / 2.0)) * lambda_ratio)
            pos2 = math.degrees(2.0 * th2)
            y = y + inten * ratio / (1.0 + ratio) * pseudo_voigt(x - pos2, caglioti(pos2, u, v, w), eta0)
    return y


# ---------------------------------------------------------------- time of flight
def exp_erfc(u, y):
    """exp(u) erfc(y) without overflow."""
    return np.where(y > 0.0, np.exp(u - y * y) * erfcx(np.maximum(y, 0.0)),
                    np.exp(u) * (2.0 - np.exp(-y * y) * erfcx(-np.minimum(y, 0.0))))


def back_to_back(dt, alpha, beta, var):
    n = alpha * beta / (2.0 * (alpha + beta))
    s = math.sqrt(2.0 * var)
    u = 0.5 * alpha * (alpha * var + 2.0 * dt)
    v = 0.5 * beta * (beta * var - 2.0 * dt)
    y = (alpha * var + dt) / s
    z = (beta * var - dt) / s
    return n * (exp_erfc(u, y) + exp_erfc(v, z))


def tof_model(p, x, n_peaks, x_lo, x_hi, d2tof):
    """p: alpha, beta, sigma1, sigma0, b_lo, b_hi, then (T, I) per peak."""
    alpha, beta, s1, s0, b_lo, b_hi = p[:6]
    y = b_lo + (b_hi - b_lo) * (x - x_lo) / (x_hi - x_lo)
    for j in range(n_peaks):
        t0, inten = p[6 + 2 * j], p[7 + 2 * j]
        d = t0 / d2tof
        var = abs(s1 * d * d + s0)
        dt = x - t0
        hg = 2.35482 * math.sqrt(var)
        reach = 15.0 * (1.3862944 / np.where(dt <= 0.0, alpha, beta) + hg)
        y = y + inten * np.where(np.abs(dt) <= reach, back_to_back(dt, alpha, beta, var), 0.0)
    return y


# ---------------------------------------------------------------- fitting
def fit(model, start, x, counts, free):
    sigma = np.sqrt(counts)
    start = np.asarray(start, dtype=float)

    def residuals(q):
        p = start.copy()
        p[free] = q
        return (counts - model(p, x)) / sigma

    res = least_squares(residuals, start[free], method="lm", x_scale="jac", xtol=1e-14, ftol=1e-14, gtol=1e-14,
                        max_nfev=20000)
    best = start.copy()
    best[free] = res.x
    # The Jacobian at the minimum by central differences (the solver's own is a forward-difference
    # estimate too coarse for the nearly degenerate Caglioti terms).
    jac = np.empty((len(x), len(free)))
    for col, k in enumerate(free):
        h = 1e-6 * max(abs(best[k]), 1e-3)
        up, down = best.copy(), best.copy()
        up[k] += h
        down[k] -= h
        jac[:, col] = (model(up, x) - model(down, x)) / (2.0 * h) / sigma
    cov = np.linalg.inv(jac.T @ jac)
    sig = np.zeros_like(start)
    sig[free] = np.sqrt(np.diag(cov))
    chi2 = float(np.sum(res.fun ** 2) / (len(x) - len(free)))
    return best, sig, chi2


def write_case(out, name, header, x, counts, rows, chi2):
    out.write("case %s\n" % name)
    for key, values in header:
        out.write("%s %s\n" % (key, " ".join("%.8g" % v for v in values)))
    out.write("chi2 %.6f\n" % chi2)
    out.write("parameters %d\n" % len(rows))
    for row in rows:
        out.write(" ".join(str(v) if isinstance(v, (int, str)) else "%.9g" % v for v in row) + "\n")
    out.write("points %d\n" % len(x))
    for xi, ci in zip(x, counts):
        out.write("%.6f %d\n" % (xi, ci))


def cw_doublet(out):
    lam1, lam2 = 1.540560, 1.544390
    x_lo, x_hi, step = 30.0, 50.0, 0.02
    x = np.round(np.arange(x_lo, x_hi + step / 2, step), 6)
    truth = [0.5, 0.012, -0.006, 0.005, 0.35, 1200.0, 900.0,
             35.0, 2000.0, 40.0, 5000.0, 40.8, 1500.0, 46.0, 3000.0]
    n_peaks = 4
    model = lambda p, xx: cw_model(p, xx, n_peaks, x_lo, x_hi, lam2 / lam1)
    counts = RNG.poisson(model(np.array(truth), x))
    inside = (x > x_lo) & (x < x_hi)
    start = list(truth)
    start[1:5] = [0.010, -0.004, 0.006, 0.5]
    start[5:7] = [1000.0, 1000.0]
    for j in range(n_peaks):
        start[7 + 2 * j] += 0.02
        start[8 + 2 * j] *= 0.8
    free = [1, 2, 3, 4, 5, 6] + [7 + k for k in range(2 * n_peaks)]
    best, sig, chi2 = fit(model, start, x[inside], counts[inside].astype(float), free)
    names = ["R", "U", "V", "W", "Eta0", "B1", "B2"] + [n % (j + 1) for j in range(n_peaks) for n in ("Pos%d", "Int%d")]
    rows = [(names[k], 1 if k in free else 0, start[k], truth[k], best[k], sig[k]) for k in range(len(start))]
    write_case(out, "cw_doublet", [("lambda", [lam1, lam2]), ("range", [x_lo, x_hi])], x, counts, rows, chi2)


def tof(out):
    d2tof = 5000.0
    x_lo, x_hi, step = 5600.0, 9400.0, 2.0
    x = np.arange(x_lo, x_hi + step / 2, step)
    truth = [0.08, 0.03, 20.0, 10.0, 800.0, 600.0, 6000.0, 12000.0, 7500.0, 18000.0, 9000.0, 9000.0]
    n_peaks = 3
    model = lambda p, xx: tof_model(p, xx, n_peaks, x_lo, x_hi, d2tof)
    counts = RNG.poisson(model(np.array(truth), x))
    inside = (x > x_lo) & (x < x_hi)
    start = list(truth)
    start[0:3] = [0.06, 0.04, 30.0]
    start[4:6] = [700.0, 700.0]
    for j in range(n_peaks):
        start[6 + 2 * j] += 3.0
        start[7 + 2 * j] *= 0.8
    free = [0, 1, 2, 4, 5] + [6 + k for k in range(2 * n_peaks)]
    best, sig, chi2 = fit(model, start, x[inside], counts[inside].astype(float), free)
    names = ["alpha", "beta", "sigma1", "sigma0", "B1", "B2"] + [n % (j + 1) for j in range(n_peaks) for n in ("T%d", "Int%d")]
    rows = [(names[k], 1 if k in free else 0, start[k], truth[k], best[k], sig[k]) for k in range(len(start))]
    write_case(out, "tof", [("d2tof", [d2tof]), ("range", [x_lo, x_hi])], x, counts, rows, chi2)


def cw_fityk(out):
    x_lo, x_hi, step = 20.0, 40.0, 0.02
    x = np.round(np.arange(x_lo, x_hi + step / 2, step), 6)
    peaks = [(24.0, 3000.0, 0.08, 0.2), (30.0, 6000.0, 0.11, 0.5), (36.5, 2500.0, 0.15, 0.7)]
    b_lo, b_hi = 150.0, 110.0
    y = b_lo + (b_hi - b_lo) * (x - x_lo) / (x_hi - x_lo)
    for pos, inten, h, eta in peaks:
        y = y + inten * pseudo_voigt(x - pos, h, eta)
    counts = RNG.poisson(y)
    inside = (x > x_lo) & (x < x_hi)
    with tempfile.TemporaryDirectory() as d:
        data = os.path.join(d, "pattern.dat")
        np.savetxt(data, np.c_[x[inside], counts[inside], np.sqrt(counts[inside])], fmt="%.6f")
        lines = ["set numeric_format='%.10g'", "@0 < '%s:1:2:3:'" % data]
        for k, (pos, inten, h, eta) in enumerate(peaks, start=1):
            height = inten * (eta * 2.0 / (math.pi * h) + (1 - eta) * 2.0 / h * math.sqrt(math.log(2) / math.pi))
            lines.append("%%p%d = PseudoVoigt(height=~%.6f, center=~%.6f, hwhm=~%.6f, shape=~0.4)" %
                         (k, 0.8 * height, pos + 0.01, 0.6 * h))
            lines.append("F += %%p%d" % k)
        lines += ["F += Linear(a0=~%.3f, a1=~0)" % (0.5 * (b_lo + b_hi)), "fit 500"]
        for k in range(1, len(peaks) + 1):
            lines.append("print 'peak', %d, %%p%d.Center, %%p%d.Area, %%p%d.FWHM" % (k, k, k, k))
        script = os.path.join(d, "fit.fit")
        open(script, "w").write("\n".join(lines) + "\n")
        text = subprocess.run(["cfityk", "-q", script], check=True, capture_output=True, text=True).stdout
    found = [ln.split() for ln in text.splitlines() if ln.startswith("peak")]
    if len(found) != len(peaks):
        sys.exit("cfityk gave no result:\n" + text)
    out.write("case cw_fityk\nrange %.8g %.8g\n" % (x_lo, x_hi))
    out.write("peaks %d\n" % len(peaks))
    for (pos, inten, h, eta), row in zip(peaks, found):
        # Start values (position, area, FWHM, Lorentzian share), true values, then fityk's centre,
        # area and FWHM.
        out.write("%.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %s %s %s\n" %
                  (pos + 0.01, 0.8 * inten, 0.6 * h, 0.4, pos, inten, h, eta, row[2], row[3], row[4]))
    out.write("points %d\n" % len(x))
    for xi, ci in zip(x, counts):
        out.write("%.6f %d\n" % (xi, ci))


def main():
    target = sys.argv[1]
    with open(target, "w") as out:
        out.write("# Made by scripts/reference/make_single_peak_fit_reference.py (numpy, scipy, cfityk); regenerate with\n")
        out.write("#   /usr/bin/python3 scripts/reference/make_single_peak_fit_reference.py " + target + "\n")
        out.write("# Parameter rows: name, refined (1) or fixed (0), start, true value, least-squares minimum, its deviation\n")
        cw_doublet(out)
        tof(out)
        cw_fityk(out)


if __name__ == "__main__":
    main()
