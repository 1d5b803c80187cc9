#!/usr/bin/python3
"""Reference tables for the plotter's profile operations, made with numpy and scipy.

    /usr/bin/python3 scripts/reference/gen_plotter_operations_reference.py tests/data/plotter

Writes
  smoothing_reference.txt  the real FFT of two short profiles (in the packing of the plotter's
                           transform: F_k = sum_t y_t exp(+2 pi i k t / n)), the five-point
                           Savitzky-Golay filter (scipy.signal.savgol_filter(y, 5, 2)) and the
                           Fourier filter (numpy rfft of the zero-padded profile, parabolic
                           weights with the cut-off, ends taken from their neighbours) of the
                           test profile for n = 1000 and 100 000;
  arithmetic_reference.txt sum, average and difference of three profiles in float32;
  detection_*.xy           seeded synthetic patterns (pseudo-Voigt peaks on a line, Poisson
                           noise) with their true centres, for the detection tests.
The test profile is computed the same way by the tests (profile_value below).
"""
import math
import os
import sys

import numpy as np
from scipy.signal import savgol_filter


def profile_value(i, n):
    """Point i (1-based) of the n-point test profile, as float32."""
    t = float(i)
    v = (100.0 + 50.0 * math.sin(0.003 * t) + 2000.0 * math.exp(-((t - n / 3.0) / (n / 40.0)) ** 2)
         + 800.0 * math.exp(-((t - 0.6 * n) / (n / 80.0)) ** 2) + 20.0 * ((i * 7919) % 1009) / 1009.0)
    return np.float32(v)


def test_profile(n):
    return np.array([profile_value(i, n) for i in range(1, n + 1)], dtype=np.float32)


def fourier_filter(y, pts):
    n = len(y)
    limit = math.trunc(float(np.float32(2.0 * n) + np.float32(2.0 * pts)))
    m = 2
    while m < limit:
        m *= 2
    big_n = m // 2
    padded = np.zeros(big_n)
    padded[:n] = y.astype(np.float64)
    spectrum = np.fft.rfft(padded)
    c = (pts / m) ** 2
    weights = np.zeros(big_n // 2 + 1)
    weights[0] = 1.0
    f = 1.0
    for j in range(1, big_n // 2):
        if abs(f) <= 1e-8:
            break
        f = max(0.0, (1.0 - c * j * j) / big_n)
        weights[j] = f * big_n
    weights[big_n // 2] = max(0.0, 1.0 - 0.25 * pts * pts)
    out = np.fft.irfft(spectrum * weights, big_n)[:n]
    out[0] = out[1]
    out[n - 1] = out[n - 2]
    return out


def packed_real_fft(y):
    n = len(y)
    spectrum = np.conj(np.fft.rfft(y.astype(np.float64)))
    d = np.zeros(n)
    d[0] = spectrum[0].real
    d[1] = spectrum[n // 2].real
    for k in range(1, n // 2):
        d[2 * k] = spectrum[k].real
        d[2 * k + 1] = spectrum[k].imag
    return d


def write_smoothing(path):
    with open(path, "w") as out:
        out.write("# made by scripts/reference/gen_plotter_operations_reference.py with numpy and scipy\n")
        for n in (16, 64):
            y = test_profile(n)
            d = packed_real_fft(y)
            out.write(f"realfft {n}\n")
            for v in d:
                out.write(f"{v:.9g}\n")
        for n, every in ((1000, 1), (100000, 499)):
            y = test_profile(n)
            s = savgol_filter(y.astype(np.float64), 5, 2)
            idx = list(range(3, n - 1, every))
            out.write(f"five {n} {len(idx)}\n")
            for i in idx:
                out.write(f"{i} {s[i - 1]:.9g}\n")
            for pts in (1, 2, 5, 17, 64, 250):
                f = fourier_filter(y, pts)
                idx = list(range(1, n + 1, every))
                out.write(f"fourier {n} {pts} {len(idx)} {f.max() - f.min():.9g}\n")
                for i in idx:
                    out.write(f"{i} {f[i - 1]:.9g}\n")


def write_arithmetic(path):
    n = 257
    x = np.arange(n, dtype=np.float32) * np.float32(0.05) + np.float32(10.0)
    p = [np.array([np.float32(math.sqrt(1 + i * (k + 1)) * 17.3 + 0.1 * k) for i in range(n)], dtype=np.float32)
         for k in range(3)]
    total = p[0] + p[1] + p[2]
    average = total / np.float32(3)
    diff = p[0] - p[1]
    with open(path, "w") as out:
        out.write("# made by scripts/reference/gen_plotter_operations_reference.py (numpy float32)\n")
        out.write(f"{n}\n")
        for i in range(n):
            out.write(f"{x[i]:.9g} {p[0][i]:.9g} {p[1][i]:.9g} {p[2][i]:.9g} {total[i]:.9g} {average[i]:.9g} {diff[i]:.9g}\n")


def pseudo_voigt(x, centre, fwhm, eta):
    g = np.exp(-4.0 * math.log(2.0) * ((x - centre) / fwhm) ** 2)
    lor = 1.0 / (1.0 + 4.0 * ((x - centre) / fwhm) ** 2)
    return eta * lor + (1.0 - eta) * g


def write_pattern(path, x, y, calc, centres, note):
    with open(path, "w") as out:
        out.write(f"# {note}\n")
        out.write("# centres " + " ".join(f"{c:.6f}" for c in centres) + "\n")
        for i in range(len(x)):
            out.write(f"{x[i]:.5f} {y[i]:.1f} {calc[i]:.4f}\n")


def write_patterns(folder):
    rng = np.random.default_rng(20261220)
    # Resolved peaks and a shoulder on a linear background.
    x = np.round(np.arange(10.0, 80.0 + 1e-9, 0.02), 5)
    line = 40.0 + 0.5 * (x - 10.0)
    peaks = [(20.0, 3000.0), (30.0, 1500.0), (45.0, 4000.0), (55.0, 3000.0), (67.0, 2000.0)]
    model = line.copy()
    for c, h in peaks:
        model += h * pseudo_voigt(x, c, 0.12, 0.3)
    model += 1200.0 * pseudo_voigt(x, 55.30, 0.12, 0.3)  # the shoulder of the peak at 55
    y = rng.poisson(model).astype(float)
    write_pattern(os.path.join(folder, "detection_peaks.xy"), x, y, model,
                  [c for c, _ in peaks] + [55.30], "pseudo-Voigt peaks (FWHM 0.12, eta 0.3), shoulder at 55.30")
    # Cu K-alpha doublets: K-alpha-2 at half the height.
    x = np.round(np.arange(60.0, 120.0 + 1e-9, 0.01), 5)
    line = 30.0 + 0.2 * (x - 60.0)
    model = line.copy()
    centres = [70.0, 90.0, 110.0]
    ratio = 1.54439 / 1.540599
    for c in centres:
        c2 = 2.0 * math.degrees(math.asin(ratio * math.sin(math.radians(c / 2.0))))
        model += 3000.0 * pseudo_voigt(x, c, 0.05, 0.3) + 1500.0 * pseudo_voigt(x, c2, 0.05, 0.3)
    y = rng.poisson(model).astype(float)
    write_pattern(os.path.join(folder, "detection_doublets.xy"), x, y, model, centres,
                  "Cu K-alpha doublets (FWHM 0.05, eta 0.3, K-alpha-2 at half height)")
    # Satellites left over by a calculated profile of the main peaks.
    x = np.round(np.arange(10.0, 60.0 + 1e-9, 0.02), 5)
    line = 50.0 + 0.2 * (x - 10.0)
    calc = line.copy()
    for c in (20.0, 35.0, 50.0):
        calc += 5000.0 * pseudo_voigt(x, c, 0.12, 0.3)
    satellites = [24.0, 41.5]
    model = calc.copy()
    for c in satellites:
        model += 600.0 * pseudo_voigt(x, c, 0.12, 0.3)
    y = rng.poisson(model).astype(float)
    write_pattern(os.path.join(folder, "detection_satellites.xy"), x, y, calc, satellites,
                  "main peaks in the calculated column, satellites only in the observed one")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/data/plotter"
    write_smoothing(os.path.join(folder, "smoothing_reference.txt"))
    write_arithmetic(os.path.join(folder, "arithmetic_reference.txt"))
    write_patterns(folder)


if __name__ == "__main__":
    main()
