#!/usr/bin/env python3
"""Writes the space-group checker's example: the simulated Pnma single-crystal list of the tests
in fixed columns (3I4,2F8.2) and the control file that names it."""
import os

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.join(here, "..", "..", "tests", "data", "quendel", "pnma.hkl")
out_dir = os.path.join(here, "..", "..", "tools", "quendel", "examples")
os.makedirs(out_dir, exist_ok=True)
with open(source) as f, open(os.path.join(out_dir, "pnma.hkl"), "w") as out:
    for line in f:
        if line.startswith("#"):
            continue
        h, k, l, i, s = line.split()
        out.write("%4d%4d%4d%8.2f%8.2f\n" % (int(h), int(k), int(l), float(i), float(s)))
with open(os.path.join(out_dir, "pnma.xtd"), "w") as out:
    out.write("! Space-group check of a simulated orthorhombic single-crystal list\n"
              "TITL Simulated single-crystal list of Pnma\n"
              "FILE pnma.hkl\n"
              "SYST O\n"
              "CENT Y\n"
              "THRE 3.0\n"
              "NSIG 3.0\n"
              "HKL_ 0\n"
              "CELL 5.7 7.7 5.4 90 90 90\n")
