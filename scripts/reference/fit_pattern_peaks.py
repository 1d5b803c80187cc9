#!/usr/bin/python3
"""Peak positions of a measured powder pattern, fitted with scipy, written as an indexing input
(.prv) in the plotter's peak-list layout.

The pattern is read either as "start step end" followed by the counts (the layout of the
examples shipped with Debian's objcryst-fox, e.g. tutorial-pbso4/xray.dat.gz) or as two columns
x, y. Peaks are found on the smoothed counts above a running-minimum background, then each one is
fitted by least squares as a pseudo-Voigt on a linear background; with a second wavelength the
K-alpha2 companion is fitted with it (same width, intensity ratio fixed), and the K-alpha1
position is kept. Positions are 2-theta in degrees (ITYPE 2).

Usage:  /usr/bin/python3 scripts/reference/fit_pattern_peaks.py PATTERN OUT.prv --wave 1.540598 [--wave2 1.544390]
        [--ratio 0.5] [--lines 25] [--first 20] [--title TEXT] [--switches "1 1 1 1 0 0"]
"""
import argparse
import gzip
import math

import numpy as np
from scipy.ndimage import minimum_filter1d, uniform_filter1d
from scipy.optimize import least_squares
from scipy.signal import find_peaks


def read_pattern(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as f:
        rows = [line.split() for line in f if line.strip()]
    try:
        start, step, end = (float(v) for v in rows[0][:3])
        counts = [float(v) for row in rows[1:] for v in row]
        x = start + step * np.arange(len(counts))
        keep = x <= end + step / 2
        return x[keep], np.array(counts)[keep]
    except ValueError:
        pass
    data = np.array([[float(v) for v in row[:2]] for row in rows if len(row) >= 2 and row[0][0] not in "#!"])
    return data[:, 0], data[:, 1]


def pseudo_voigt(x, centre, fwhm, eta):
    g = math.sqrt(4.0 * math.log(2.0) / math.pi) / fwhm * np.exp(-4.0 * math.log(2.0) * ((x - centre) / fwhm) ** 2)
    lor = 2.0 / (math.pi * fwhm) / (1.0 + 4.0 * ((x - centre) / fwhm) ** 2)
    return eta * lor + (1.0 - eta) * g


def alpha2_position(tt1, wave, wave2):
    s = math.sin(math.radians(tt1 / 2.0)) * wave2 / wave
    return 2.0 * math.degrees(math.asin(min(s, 1.0)))


def fit_peak(x, y, centre, width, wave, wave2, ratio):
    window = (x > centre - 4 * width) & (x < centre + 4 * width + (0.6 if wave2 else 0.0))
    xs, ys = x[window], y[window]
    if len(xs) < 8:
        return None

    def model(p):
        area, c, fwhm, eta, b0, b1 = p
        m = area * pseudo_voigt(xs, c, fwhm, eta)
        if wave2:
            m = m + ratio * area * pseudo_voigt(xs, alpha2_position(c, wave, wave2), fwhm, eta)
        return m + b0 + b1 * (xs - c)

    area0 = (ys.max() - ys.min()) * width
    p0 = [area0, centre, width, 0.5, ys.min(), 0.0]
    lower = [0.0, centre - width, width / 5, 0.0, -np.inf, -np.inf]
    upper = [np.inf, centre + width, width * 5, 1.0, np.inf, np.inf]
    fit = least_squares(lambda p: (model(p) - ys) / np.sqrt(np.maximum(ys, 1.0)), p0, bounds=(lower, upper))
    return fit.x[1] if fit.success else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pattern")
    parser.add_argument("out")
    parser.add_argument("--wave", type=float, required=True)
    parser.add_argument("--wave2", type=float, default=0.0)
    parser.add_argument("--ratio", type=float, default=0.5)
    parser.add_argument("--lines", type=int, default=25)
    parser.add_argument("--first", type=int, default=20)
    parser.add_argument("--title", default="")
    parser.add_argument("--switches", default="1 1 1 1 0 0")
    parser.add_argument("--prominence", type=float, default=0.03)
    args = parser.parse_args()
    x, y = read_pattern(args.pattern)
    step = float(np.median(np.diff(x)))
    smooth = uniform_filter1d(y, 5)
    background = uniform_filter1d(minimum_filter1d(smooth, int(2.0 / step)), int(2.0 / step))
    net = smooth - background
    peaks, _ = find_peaks(net, prominence=args.prominence * net.max(), distance=max(1, int(0.08 / step)))
    positions = []
    for i in peaks:
        half = net[i] / 2.0
        lo = i
        while lo > 0 and net[lo] > half:
            lo -= 1
        width = max((i - lo) * 2 * step, 3 * step)
        centre = fit_peak(x, y, x[i], width, args.wave, args.wave2, args.ratio)
        if centre is None:
            continue
        # A K-alpha2 maximum found on its own lies just above a K-alpha1 peak already kept.
        if args.wave2 and positions and abs(alpha2_position(positions[-1], args.wave, args.wave2) - centre) < 2 * width:
            continue
        positions.append(centre)
        if len(positions) == args.lines:
            break
    with open(args.out, "w") as f:
        f.write("# peaks fitted by scripts/reference/fit_pattern_peaks.py from %s\n" % args.pattern.split("/")[-1])
        f.write("! DATA FILE: %s\n! INSTRM:  0\n" % args.pattern.split("/")[-1])
        f.write("! WAVE: %.6f %.6f %.4f\n" % (args.wave, args.wave2 or args.wave, args.ratio if args.wave2 else 0.0))
        f.write("%s\n" % (args.title or args.pattern.split("/")[-1]))
        f.write("%d 2 %s ! N,ITYPE,JC,JT,JH,JO,JM,JTR\n" % (min(args.first, len(positions)), args.switches))
        f.write("25 25 25 0 2500 90 125 ! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX\n")
        f.write("%.6f 0 0 0 ! WAVE,POIMOL,DENS,DELDEN\n" % args.wave)
        f.write("0.03 10.0 0 0 1 0 0 ! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, PRAVIK06_OPTION, ISUP\n")
        for p in positions:
            f.write("%10.4f\n" % p)


if __name__ == "__main__":
    main()
