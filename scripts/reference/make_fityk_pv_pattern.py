#!/usr/bin/python3
"""Makes tests/data/refinement_cycle/fityk_pseudo_voigt_pattern.txt: a powder pattern evaluated by
Debian's fityk (cfityk) as a sum of its PseudoVoigt functions at the positions of a primitive
cubic cell (a = 4.2 A, lambda = 1.5406 A, reflections h >= k >= l >= 0 with h <= 4 between 17 and
93 degrees) with the widths of Caglioti's U, V, W, on a constant background.

Usage: /usr/bin/python3 scripts/reference/make_fityk_pv_pattern.py tests/data/refinement_cycle/fityk_pseudo_voigt_pattern.txt
"""
import math
import os
import subprocess
import sys
import tempfile

A, LAMBDA = 4.2, 1.5406
U, V, W = 0.02, -0.015, 0.012
SHAPE = 0.4          # fityk's Lorentzian share of the height
BACKGROUND = 50.0
THMIN, STEP, NPTS = 15.0, 0.02, 4001


def reflections():
    out = []
    for h in range(5):
        for k in range(h + 1):
            for l in range(k + 1):
                if h + k + l == 0:
                    continue
                q = (h * h + k * k + l * l) / (A * A)
                s = q * LAMBDA * LAMBDA / 4.0
                if s >= 1.0:
                    continue
                tt = 2.0 * math.degrees(math.asin(math.sqrt(s)))
                if 17.0 < tt < 93.0:
                    out.append((q, tt))
    out.sort()
    return out


def main():
    target = sys.argv[1]
    lines = ["@0: M=%d" % NPTS, "@0: X=%.4f+%.4f*n" % (THMIN, STEP), "%%bg = Constant(a=%.6f)" % BACKGROUND,
             "F += %bg"]
    for k, (q, tt) in enumerate(reflections(), start=1):
        t = math.tan(math.radians(tt / 2.0))
        fwhm = math.sqrt(U * t * t + V * t + W)
        lines.append("%%p%d = PseudoVoigt(height=%.6f, center=%.6f, hwhm=%.6f, shape=%.6f)" %
                     (k, 20000.0 / k, tt, fwhm / 2.0, SHAPE))
        lines.append("F += %%p%d" % k)
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "pattern.dat")
        lines += ["@0: Y = F(x)", "print all: x, y > '%s'" % out]
        script = os.path.join(d, "pattern.fit")
        open(script, "w").write("\n".join(lines) + "\n")
        subprocess.run(["cfityk", "-q", script], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        values = [line.split()[1] for line in open(out) if line.strip()]
    with open(target, "w") as f:
        f.write("# Made by scripts/reference/make_fityk_pv_pattern.py with fityk's PseudoVoigt (cfityk); regenerate with\n")
        f.write("#   /usr/bin/python3 scripts/reference/make_fityk_pv_pattern.py " + target + "\n")
        f.write("# a %.4f lambda %.4f U %.4f V %.4f W %.4f shape %.2f background %.1f\n" %
                (A, LAMBDA, U, V, W, SHAPE, BACKGROUND))
        f.write("# %d points from %.2f in steps of %.2f\n" % (NPTS, THMIN, STEP))
        for v in values:
            f.write(v + "\n")


if __name__ == "__main__":
    main()
