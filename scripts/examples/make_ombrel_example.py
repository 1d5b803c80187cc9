#!/usr/bin/python3
"""Numors for the ombrel example: three KL7 numors 055005 to 055007 of one powder heated from
9 K to 11 K, in the block format of the instrument's numor files (marker lines of ten equal
letters, count lines of I8 fields, F blocks of five 16-character reals, J blocks of eight I10
counts). The 64 detector cells, 2.5 degrees apart from 9.25 degrees, count a flat background
and three Gaussian lines that lose intensity as the sample warms.

Run: /usr/bin/python3 scripts/examples/make_ombrel_example.py
Writes docs/examples/ombrel/055005, 055006 and 055007."""
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "docs", "examples", "ombrel")

NUMORS = [(55005, 9.0), (55006, 10.0), (55007, 11.0)]  # numor, sample temperature (K)
LINES = [(41.75, 900.0), (74.25, 600.0), (121.75, 400.0)]  # 2theta (deg), height at 9 K
WIDTH = 3.0  # Gaussian sigma of every line (deg)
BACKGROUND = 50


def count_line(*values):
    return "".join("%8d" % v for v in values)


def marker(c):
    return c * 80


def chunks(values, k):
    return [values[i:i + k] for i in range(0, len(values), k)]


def f_block(values):
    return [marker("F"), count_line(len(values), 0)] + ["".join("%16.4f" % v for v in row) for row in chunks(values, 5)]


def j_block(values):
    return [marker("J"), count_line(len(values), 0)] + ["".join("%10d" % v for v in row) for row in chunks(values, 8)]


def header_values(n, seed):
    return [seed + i / 4.0 for i in range(1, n + 1)]


def numor(number, temperature):
    text = ("Title : garnet warming Local contact: nobody".ljust(80) +
            "SAMPLE             : Y3Al5O12 powder Experimentalist: someone".ljust(80))
    date = "%-4s%-10s%-18s" % ("KL7", "example", "19-Dec-26 10:20:30")
    blocks = [marker("R"), count_line(number, 0, 0)]
    blocks += [marker("A"), count_line(len(date), 0), date]
    blocks += [marker("A"), count_line(len(text), 0)] + [text[i:i + 80] for i in range(0, len(text), 80)]
    blocks += [marker("S"), count_line(0)]
    blocks += f_block(header_values(4, 6.0))  # the fourth value is the wavelength, 7 A
    blocks += f_block([1.0]) + f_block([2.0]) + f_block([3.0])
    blocks += f_block(header_values(52, 7.0))
    temperatures = header_values(5, 8.0)
    temperatures[3] = temperature  # the sample temperature
    blocks += f_block(temperatures)
    fall = 1.0 - 0.1 * (temperature - 9.0)
    counts = []
    for cell in range(64):
        tth = 9.25 + 2.5 * cell
        y = BACKGROUND + sum(h * fall * math.exp(-0.5 * ((tth - t) / WIDTH) ** 2) for t, h in LINES)
        counts.append(int(round(y)))
    blocks += j_block(counts)
    return blocks


def main():
    os.makedirs(OUT, exist_ok=True)
    for number, temperature in NUMORS:
        with open(os.path.join(OUT, "%06d" % number), "w") as f:
            f.write("\n".join(numor(number, temperature)) + "\n")


if __name__ == "__main__":
    main()
