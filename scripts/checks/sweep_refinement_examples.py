#!/usr/bin/env python3
"""Sweeps example control files of the refinement through sweep_numeric_fields.py: two
magnetic ones (mag_k.pcr, a refinement, and mag_mnx.pcr, a calculation without data), a
time-of-flight calculation (tof_si.pcr), X-ray and neutron patterns refined together
(two_patterns_si.pcr), two time-of-flight banks of one GSAS file (tof_gsas.pcr) and three banks
with a resolution file (tof_banks.pcr). Every number of a file (after its title, outside its
comments and its space-group symbols) in turn becomes nan, inf, 0, -1, 1e30 and 2147483648, and each run is done in a
scratch copy of the example with its data files. A run is
reported (with its line, the number and its replacement) when the sanitizer finds undefined
behaviour, when it ends with status 0 while the .out, .sum, .prf, the rewritten control file or
the screen holds NaN or an infinity, when a signal ends it or when it does not end in time.

    sweep_refinement_examples.py TARNCON [--jobs N] [--only NAME]... [--timeout S]

TARNCON is the console program, the sanitizer build's for undefined behaviour
(build-asan/refinement/tarncon). The examples run in a fixed order and the reports of each come
in the order of its lines, then a count per example and in all. Exit status 1 when any run is
reported.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES_DIR = os.path.join(HERE, "..", "..", "docs", "examples")

# Control file, the files it reads beside it, and the command line after the program.
EXAMPLES = [
    ("mag_k.pcr", ["mag_k.dat"], ["mag_k", "mag_k.dat"]),
    ("tof_si.pcr", [], ["tof_si"]),
    ("two_patterns_si.pcr", ["si.dat", "two_patterns_si_n.dat"], ["two_patterns_si"]),
    ("mag_mnx.pcr", [], ["mag_mnx"]),
    ("tof_gsas.pcr", ["tof_gsas.gsa"], ["tof_gsas"]),
    ("tof_banks.pcr", ["tof_banks1.dat", "tof_banks2.dat", "tof_banks3.dat", "tof_banks.irf"], ["tof_banks"]),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tarncon")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--timeout", type=float, default=120.0)
    a = parser.parse_args()
    total_runs = total_reported = 0
    for control, others, args in EXAMPLES:
        if a.only and control not in a.only and control[:-4] not in a.only:
            continue
        print(f"== {control}", flush=True)
        command = [sys.executable, os.path.join(HERE, "sweep_numeric_fields.py"), a.tarncon,
                   os.path.join(EXAMPLES_DIR, control), "--rewrites", "--lines", "2-999", "--comment", "!",
                   "--comment", "<-", "--symbol", "<--Space group symbol", "--jobs", str(a.jobs), "--timeout", str(a.timeout), "--keyboard", ""]
        for other in others:
            command += ["--with", os.path.join(EXAMPLES_DIR, other)]
        for arg in args:
            command += ["--arg", arg]
        done = subprocess.run(command, stdout=subprocess.PIPE, text=True, encoding="latin-1")
        sys.stdout.write(done.stdout)
        counts = re.search(r"^(\d+) runs, (\d+) reported$", done.stdout, re.M)
        if not counts:
            print(f"the sweep of {control} ended with status {done.returncode} and no count")
            return 2
        total_runs += int(counts.group(1))
        total_reported += int(counts.group(2))
    print(f"in all: {total_runs} runs, {total_reported} reported")
    return 1 if total_reported else 0


if __name__ == "__main__":
    sys.exit(main())
