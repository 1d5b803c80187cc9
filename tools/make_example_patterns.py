#!/usr/bin/python3
"""Calculates the measured-pattern stand-ins of the shipped examples with tarncon itself.

    /usr/bin/python3 tools/make_example_patterns.py build/refinement/tarncon

Each calculation control file of docs/examples (name_calc.pcr, a pattern calculation with
counting noise) is run in a scratch directory; its calculated pattern (.sim, which the data
reader takes as a pattern of the default format) becomes docs/examples/name.dat.
Currently: two_patterns_si_n_calc.pcr -> two_patterns_si_n.dat, the neutron pattern of the
two-pattern silicon example. (The rigid-body example's pattern comes from the independent
calculator tools/make_rigid_example.py.)
"""
import os
import shutil
import subprocess
import sys
import tempfile

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "examples")
CALCULATIONS = ["two_patterns_si_n"]


def main():
    tarncon = os.path.abspath(sys.argv[1])
    for name in CALCULATIONS:
        with tempfile.TemporaryDirectory() as scratch:
            code = name + "_calc"
            shutil.copy(os.path.join(EXAMPLES, code + ".pcr"), scratch)
            subprocess.run([tarncon, code], cwd=scratch, check=True, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL)
            shutil.copy(os.path.join(scratch, code + ".sim"), os.path.join(EXAMPLES, name + ".dat"))


if __name__ == "__main__":
    main()
