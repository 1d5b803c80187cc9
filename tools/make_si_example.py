#!/usr/bin/python3
"""Makes the example pattern docs/examples/si.dat: the silicon model of docs/examples/si.pcr,
calculated by tarncon itself (Job 2) with a slightly different zero, scale and displacement
factor, with Poisson counting noise of a fixed seed.

Usage: /usr/bin/python3 tools/make_si_example.py <path-to-tarncon> docs/examples
"""
import os
import subprocess
import sys
import tempfile

import numpy as np


def main():
    tarncon, folder = sys.argv[1], sys.argv[2]
    pcr = open(os.path.join(folder, "si.pcr")).read()
    # Calculation only, and the true values the example's refinement should find.
    pcr = pcr.replace("\n   0   5   1   0   2", "\n   2   5   1   0   2", 1)
    pcr = pcr.replace("  0.01200   11.0", "  0.02500   11.0", 1)
    pcr = pcr.replace(" 0.10000E-01   0.50000", " 0.11000E-01   0.50000", 1)
    pcr = pcr.replace("0.12500  0.12500  0.45000", "0.12500  0.12500  0.60000", 1)
    with tempfile.TemporaryDirectory() as d:
        open(os.path.join(d, "si.pcr"), "w").write(pcr)
        open(os.path.join(d, "si.dat"), "w").write("10.0 0.02 10.4\n100 100\n")
        subprocess.run([tarncon, "si", "si.dat"], cwd=d, check=True, stdout=subprocess.DEVNULL)
        lines = open(os.path.join(d, "si.prf")).read().split("\n")
    head = lines[3].split()
    npts = int(head[1])
    values = " ".join(lines[5:]).split()[:npts]
    y = np.array([float(v) for v in values])
    counts = np.random.default_rng(7).poisson(y)
    with open(os.path.join(folder, "si.dat"), "w") as out:
        out.write("10.0 0.02 120.0\n")
        for i in range(0, npts, 10):
            out.write(" ".join(str(int(c)) for c in counts[i:i + 10]) + "\n")


if __name__ == "__main__":
    main()
