#!/usr/bin/python3
"""Writes the stacking-faults program's scattering-factor file stavel/data.sfc from the
library's tables: the X-ray form-factor rows (International Tables Vol. C, Table 6.1.1.4, in
library/scattering/xray_form_rows.cpp) and the element rows (neutron coherent scattering
lengths of V. F. Sears, Neutron News 3 (1992) 26-37, and atomic numbers, in
library/scattering/element_rows.cpp).

Regenerate with: /usr/bin/python3 scripts/generate/gen_data_sfc.py

Record layout, one line per atom type: name in columns 1-4 (left-justified, upper case), the
nine coefficients a1 b1 a2 b2 a3 b3 a4 b4 c in columns 5-103 (11 columns each), the neutron
scattering length (10^-12 cm) in columns 104-114 and the atomic number in columns 115-117.
Only the rows the library tabulates are written; the table starts with hydrogen.
"""
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
XRAY = os.path.join(ROOT, "library", "scattering", "xray_form_rows.cpp")
ELEMENTS = os.path.join(ROOT, "library", "scattering", "element_rows.cpp")
OUT = os.path.join(ROOT, "stavel", "data.sfc")

NUM = r"(-?[0-9.]+(?:[eE][-+]?[0-9]+)?)f?"


def elements():
    table = {}
    row = re.compile(r'\{"([A-Z ]{2})", "[^"]*", (\d+), .*?\}, ' + NUM + ", " + NUM + ", " + NUM + r"\},")
    for line in open(ELEMENTS):
        m = row.search(line)
        if m:
            table[m.group(1).strip()] = (int(m.group(2)), float(m.group(3)))
    return table


def xray_rows():
    row = re.compile(r'\{"(.{4})", (\d+), \{' + ", ".join([NUM] * 4) + r"\}, \{" + ", ".join([NUM] * 4) +
                     r"\}, " + NUM + r", (true|false)\}")
    for line in open(XRAY):
        m = row.search(line)
        if m and m.group(12) == "true":
            a = [float(m.group(3 + i)) for i in range(4)]
            b = [float(m.group(7 + i)) for i in range(4)]
            yield m.group(1), int(m.group(2)), a, b, float(m.group(11))


def main():
    el = elements()
    lines = []
    for label, z, a, b, c in xray_rows():
        symbol = re.match(r"[a-z]+", label).group(0).upper()
        length = el.get(symbol, (z, 0.0))[1]
        coefs = [a[0], b[0], a[1], b[1], a[2], b[2], a[3], b[3], c]
        text = "%-4s" % label.strip().upper() + "".join("%11.6f" % v for v in coefs) + "%11.6f" % length + "%3d" % z
        lines.append(text)
    with open(OUT, "w") as f:
        f.write("! Scattering factors of the stacking-faults program, written by scripts/generate/gen_data_sfc.py\n")
        f.write("! from the library's X-ray form-factor rows (International Tables Vol. C 6.1.1.4) and\n")
        f.write("! element rows (neutron lengths of V. F. Sears 1992, 10^-12 cm; atomic numbers).\n")
        f.write("! name  a1 b1 a2 b2 a3 b3 a4 b4 c (11 columns each)  b_neutron  Z\n")
        for t in lines:
            f.write(t + "\n")


if __name__ == "__main__":
    main()
