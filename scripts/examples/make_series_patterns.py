#!/usr/bin/python3
"""Writes a sequential series of neutron patterns of the Pnma example (the calculation of
make_pnma_examples.py, independent of the suite) for the series tests: series1.dat to seriesN.dat,
the cell growing by 0.02 % from one file to the next, and the zero point of the listed files
moved by a given amount (a sample set down again off its place), from which a refinement that
starts at the file before overshoots.

Usage: /usr/bin/python3 scripts/examples/make_series_patterns.py FOLDER COUNT ZERO_JUMP FILE[,FILE...]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_pnma_examples as m  # noqa: E402


def main():
    folder, count, jump = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    moved = {int(v) for v in sys.argv[4].split(",")}
    base = m.CELL
    zero = m.ZERO
    for i in range(1, count + 1):
        m.CELL = tuple(v * (1 + 0.0002 * (i - 1)) for v in base)
        m.ZERO = zero + (jump if i in moved else 0.0)
        x, counts = m.pattern(dict(m.CASES["pnma_n"], series=i))
        m.write_pattern(os.path.join(folder, f"series{i}.dat"), x, counts)


if __name__ == "__main__":
    main()
