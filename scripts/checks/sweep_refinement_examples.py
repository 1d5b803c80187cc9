#!/usr/bin/env python3
"""Sweeps every control file of docs/examples through sweep_numeric_fields.py, each with the
data files it reads and its command line. Every number of a file (after its title, outside its
comments and its space-group symbols) in turn becomes nan, inf, -1, 0, -0, 1e30, 2147483647,
2147483648 and 100000000, and each run is done in a scratch copy of the example with its data
files, its memory bounded (4000 MB by default, --memory-cap). A run is reported (with its line,
the number and its replacement) when the sanitizer finds undefined behaviour or a fault of
memory, when it ends by an uncaught exception or a signal, when it ends with status 0 while the
.out, .sum, .prf, the rewritten control file or the screen holds NaN or an infinity, when it
refused its input but changed it or a data file, when its resident memory went beyond 2048 MB,
or when it does not end in time.

    sweep_refinement_examples.py TARNCON [--jobs N] [--only NAME]... [--timeout S] [--memory-cap MB]
                                 [--values V,V,...] [--round-trip]

TARNCON is the console program, the sanitizer build's for undefined behaviour
(build-asan/refinement/tarncon). The examples run in a fixed order and the reports of each come
in the order of its lines, then a table of the runs per example (runs, reported, the largest
peak of memory, the time the example's runs took and the reported runs by kind). Exit status 1
when any run is reported. --values and --round-trip go to sweep_numeric_fields.py: other values
in turn for each number, and each rewritten control file run again, a refusal of it reported
(the writer's round trip: `--values 1000,12345.678,-1000,1e6,-99999 --round-trip`). An example whose data file is not installed (nacl01_ed.pcr reads
fityk's nacl01.dat) is left out with a line that says so.
"""
import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES_DIR = os.path.join(HERE, "..", "..", "docs", "examples")
FITYK_NACL = "/usr/share/fityk/samples/nacl01.dat"

# Control file, the files it reads beside it (in docs/examples unless a full path), and the
# command line after the program.
EXAMPLES = [
    ("ed_nacl.pcr", ["ed_nacl.dat"], ["ed_nacl", "ed_nacl.dat"]),
    ("ed_nacl_start.pcr", ["ed_nacl.dat"], ["ed_nacl_start", "ed_nacl.dat"]),
    ("fr_fe.pcr", ["fr_fe.int"], ["fr_fe", "fr_fe"]),
    ("fr_fe_sim.pcr", [], ["fr_fe_sim"]),
    ("laue_nacl.pcr", ["laue_nacl_1.hkl"], ["laue_nacl"]),
    ("mag_k.pcr", ["mag_k.dat"], ["mag_k", "mag_k.dat"]),
    ("mag_k_start.pcr", ["mag_k.dat"], ["mag_k_start", "mag_k.dat"]),
    ("mag_mnx.pcr", [], ["mag_mnx"]),
    ("mag_mnx_nm.pcr", [], ["mag_mnx_nm"]),
    ("mix_x.pcr", ["mix_x.dat"], ["mix_x", "mix_x.dat"]),
    ("mix_x_start.pcr", ["mix_x.dat"], ["mix_x_start", "mix_x.dat"]),
    ("modes_pto.pcr", [], ["modes_pto"]),
    ("nacl01_ed.pcr", [FITYK_NACL], ["nacl01_ed", "nacl01.dat"]),
    ("nacl_clusters_sim.pcr", [], ["nacl_clusters_sim"]),
    ("nacl_clusters_start.pcr", ["nacl_clusters.int"], ["nacl_clusters_start", "nacl_clusters"]),
    ("nacl_sx_sim.pcr", [], ["nacl_sx_sim"]),
    ("nacl_sx_start.pcr", ["nacl_sx.int"], ["nacl_sx_start", "nacl_sx"]),
    ("nacl_sx_two.pcr", ["nacl_sx_two1.hkl", "nacl_sx_two2.hkl"], ["nacl_sx_two"]),
    ("nacl_tof_sx_start.pcr", ["nacl_tof_sx.int"], ["nacl_tof_sx_start", "nacl_tof_sx"]),
    ("pbso4_x.pcr", ["pbso4_x.dat"], ["pbso4_x", "pbso4_x.dat"]),
    ("pbso4_x_start.pcr", ["pbso4_x.dat"], ["pbso4_x_start", "pbso4_x.dat"]),
    ("pnma_n.pcr", ["pnma_n.dat"], ["pnma_n", "pnma_n.dat"]),
    ("pnma_n_start.pcr", ["pnma_n.dat"], ["pnma_n_start", "pnma_n.dat"]),
    ("pnma_s.pcr", ["pnma_s1.dat", "pnma_s2.dat", "pnma_s3.dat"], ["seq", "pnma_s", "pnma_s.dat", "1", "3", "nnnnn"]),
    ("pnma_x.pcr", ["pnma_x.dat"], ["pnma_x", "pnma_x.dat"]),
    ("pnma_x_start.pcr", ["pnma_x.dat"], ["pnma_x_start", "pnma_x.dat"]),
    ("pnma_xn.pcr", ["pnma_n.dat", "pnma_x.dat"], ["pnma_xn"]),
    ("pnma_xn_start.pcr", ["pnma_n.dat", "pnma_x.dat"], ["pnma_xn_start"]),
    ("rigid_n.pcr", ["rigid_n.dat"], ["rigid_n", "rigid_n.dat"]),
    ("rigid_n_calc.pcr", [], ["rigid_n_calc"]),
    ("sa_mag.pcr", ["sa_mag.int"], ["sa_mag"]),
    ("sa_mag_mc.pcr", ["sa_mag.int"], ["sa_mag_mc", "sa_mag"]),
    ("sa_p21.pcr", ["sa_p21.int"], ["sa_p21"]),
    ("sa_pbo.pcr", ["sa_pbo.int"], ["sa_pbo"]),
    ("sa_pbo_mc.pcr", ["sa_pbo.int"], ["sa_pbo_mc", "sa_pbo"]),
    ("si.pcr", ["si.dat"], ["si", "si.dat"]),
    ("sol_x_le.pcr", ["sol_x.dat"], ["sol_x_le", "sol_x"]),
    ("sol_x_rb.pcr", ["sol_x.dat"], ["sol_x_rb", "sol_x"]),
    ("sol_x_sa.pcr", ["sol_x_le_cltr.int"], ["sol_x_sa", "sol_x_le_cltr"]),
    ("si_irf.pcr", ["si_irf.dat", "si_irf.irf"], ["si_irf", "si_irf.dat"]),
    ("si_irf_true.pcr", ["si_irf.dat", "si_irf.irf"], ["si_irf_true", "si_irf.dat"]),
    ("tof_banks.pcr", ["tof_banks1.dat", "tof_banks2.dat", "tof_banks3.dat", "tof_banks.irf"], ["tof_banks"]),
    ("tof_banks_true.pcr", ["tof_banks1.dat", "tof_banks2.dat", "tof_banks3.dat", "tof_banks.irf"],
     ["tof_banks_true"]),
    ("tof_gsas.pcr", ["tof_gsas.gsa"], ["tof_gsas"]),
    ("tof_sharp.pcr", ["tof_sharp.gsa"], ["tof_sharp"]),
    ("tof_si.pcr", [], ["tof_si"]),
    ("tor_x_sa.pcr", ["tor_x_cltr.int"], ["tor_x_sa", "tor_x_cltr"]),
    ("two_patterns_si.pcr", ["si.dat", "two_patterns_si_n.dat"], ["two_patterns_si"]),
    ("two_patterns_si_n_calc.pcr", [], ["two_patterns_si_n_calc"]),
    ("two_patterns_si_true.pcr", ["si.dat", "two_patterns_si_n.dat"], ["two_patterns_si_true"]),
]
KIND_LINE = re.compile(r"^by kind: (.*)$", re.M)
PEAK_LINE = re.compile(r"^peak memory: largest (\d+) MB", re.M)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tarncon")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--memory-cap", type=int, default=4000)
    parser.add_argument("--values", default="")
    parser.add_argument("--round-trip", action="store_true")
    a = parser.parse_args()
    listed = {control for control, _, _ in EXAMPLES}
    missing = sorted(f for f in os.listdir(EXAMPLES_DIR) if f.endswith(".pcr") and f not in listed)
    if missing:
        print("control files of docs/examples without a line in EXAMPLES: " + ", ".join(missing))
        return 2
    table = []
    for control, others, args in EXAMPLES:
        if a.only and control not in a.only and control[:-4] not in a.only:
            continue
        paths = [o if os.path.isabs(o) else os.path.join(EXAMPLES_DIR, o) for o in others]
        absent = [p for p in paths if not os.path.exists(p)]
        if absent:
            print(f"== {control} left out: {', '.join(absent)} is not installed", flush=True)
            continue
        print(f"== {control}", flush=True)
        command = [sys.executable, os.path.join(HERE, "sweep_numeric_fields.py"), a.tarncon,
                   os.path.join(EXAMPLES_DIR, control), "--rewrites", "--lines", "2-999", "--comment", "!",
                   "--comment", "<-", "--symbol", "<--Space group symbol", "--jobs", str(a.jobs), "--timeout",
                   str(a.timeout), "--keyboard", "", "--memory-cap", str(a.memory_cap)]
        if a.values:
            command += ["--values", a.values]
        if a.round_trip:
            command += ["--round-trip"]
        for path in paths:
            command += ["--with", path]
        for arg in args:
            command += ["--arg", arg]
        started = time.monotonic()
        done = subprocess.run(command, stdout=subprocess.PIPE, text=True, encoding="latin-1")
        seconds = time.monotonic() - started
        sys.stdout.write(done.stdout)
        counts = re.search(r"^(\d+) runs, (\d+) reported$", done.stdout, re.M)
        ended = re.search(r"^(\d+) runs ended with status 0$", done.stdout, re.M)
        kinds = KIND_LINE.search(done.stdout)
        peak = PEAK_LINE.search(done.stdout)
        if not counts or not kinds or not peak or not ended:
            print(f"the sweep of {control} ended with status {done.returncode} and no count")
            return 2
        table.append(
            (control, int(counts.group(1)), int(ended.group(1)), int(counts.group(2)), kinds.group(1), int(peak.group(1)),
             seconds))
    print(f"{'control file':28s} {'runs':>6s} {'status 0':>8s} {'reported':>8s} {'peak MB':>7s} {'seconds':>7s}  by kind")
    for control, runs, ended, reported, kinds, peak, seconds in table:
        print(f"{control:28s} {runs:6d} {ended:8d} {reported:8d} {peak:7d} {seconds:7.0f}  {kinds}")
    total_runs = sum(t[1] for t in table)
    total_ended = sum(t[2] for t in table)
    total_reported = sum(t[3] for t in table)
    print(f"in all: {total_runs} runs, {total_ended} ended with status 0, {total_reported} reported")
    return 1 if total_reported else 0


if __name__ == "__main__":
    sys.exit(main())
