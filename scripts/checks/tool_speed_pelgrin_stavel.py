#!/usr/bin/python3
"""Times pelgrin's calculation and stavel's powder simulation of two builds, interleaved, and
prints the medians with what the runs wrote compared between the builds.

  /usr/bin/python3 scripts/checks/tool_speed_pelgrin_stavel.py BEFORE AFTER [--rounds 3]
      [--wrap "taskset -c 13"] [--keep FOLDER]

BEFORE and AFTER are build folders (pdf/pelgrin and stavel/stavel in them) or folders holding
the two programs themselves. The inputs are made here:

- pelgrin: phases of 16, 60, 120, 180 and 181 distinctly labelled carbon atoms in P1 (about 11 A^3
  an atom, one near the centre of each cell of a grid), G(r) from 0.5 to 20 A in steps of 0.01 A,
  "calc" (which writes the pairs list); and a phase of 1,000 atoms from 0.5 to 5 A, run once.
  The table gives the wall time of each run, the G(r) time the program reports (" => CPU-time
  used to calculate PDF"), the whole run over that G(r) time, and whether the pairs list and the profile file are the same
  bytes in both builds (a build that stops on the phase shows its exit status).
- stavel: the shipped simulation docs/examples/stavel/fcc_faults.flts with 2,001, 4,001, 8,001
  and 16,001 points over its range of 20 to 100 degrees (finer steps), and with the same points
  at a step of 0.01 degree from 10 degrees on (wider ranges); the time exponent is the slope of
  log(time) over log(points) between the first and the last run, and the simulated patterns
  (Poisson counts of a fixed seed) are compared byte for byte.

Every run is the program as a process in its own scratch folder, standard input empty; the rounds
interleave the two builds run by run. --wrap puts a command in front of every run (split on
blanks, no shell), for instance to pin it to one core.
"""
import argparse
import math
import os
import random
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]


def program(folder, sub, name):
    for p in (Path(folder) / sub / name, Path(folder) / name):
        if p.is_file():
            return p.resolve()
    sys.exit("no %s in %s" % (name, folder))


def pelgrin_input(path, atoms, rmax, seed=1):
    """A P1 phase of `atoms` carbon atoms labelled C1..Cn, one in each of as many cells of a grid."""
    rng = random.Random(seed)
    a = (11.0 * atoms) ** (1.0 / 3.0)
    side = int(math.ceil(atoms ** (1.0 / 3.0)))
    cells = [(x, y, z) for x in range(side) for y in range(side) for z in range(side)]
    rng.shuffle(cells)
    # One atom in each of `atoms` cells of a side^3 grid, moved within a fifth of the cell.
    points = [[(c[k] + 0.5 + rng.uniform(-0.2, 0.2)) / side for k in range(3)] for c in cells[:atoms]]
    lines = ["! %d distinct atoms in P1" % atoms, "PATTERN_1  1.0", "TITLE  random carbon", "JOBTYPE  X-rays",
             "PDFGETFILE  x.gr", "PDFFORMAT  XYSIGMA", "PDF_RANGE  0.50  0.01  %.2f" % rmax, "SCALE_FACTOR  1.0",
             "DAMP  0.03", "BROAD  0.0", "QMAX  0.0", "PHASE_1  1.0", "TITLE  random",
             "CELL  %.4f %.4f %.4f 90.0 90.0 90.0" % (a, a, a), "SPGR  P 1"]
    for i, p in enumerate(points):
        lines.append("ATOM  C%d  C  %.5f  %.5f  %.5f  0.5000  1.0000" % (i + 1, p[0], p[1], p[2]))
    lines.append("PAIRFILE")
    path.write_text("\n".join(lines) + "\n")


def stavel_input(path, low, high, step):
    text = (REPO / "docs/examples/stavel/fcc_faults.flts").read_text()
    text = text.replace("POWDER  20 100 0.02", "POWDER  %s %s %s" % (low, high, step))
    path.write_text(text)


def run(wrap, exe, folder, args, env=None):
    """Wall time (s), exit status and screen of one run in `folder`."""
    start = time.perf_counter()
    res = subprocess.run(wrap + [str(exe)] + args, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                         text=True, env=env)
    return time.perf_counter() - start, res.returncode, res.stdout


def same_files(a, b):
    if not (a.exists() and b.exists()):
        return "-"
    return "same" if a.read_bytes() == b.read_bytes() else "DIFFER"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--wrap", default="")
    parser.add_argument("--keep", help="folder for the runs (kept); a temporary one otherwise")
    args = parser.parse_args()
    wrap = shlex.split(args.wrap)
    builds = {"before": args.before, "after": args.after}
    pelgrin = {k: program(v, "pdf", "pelgrin") for k, v in builds.items()}
    stavel = {k: program(v, "stavel", "stavel") for k, v in builds.items()}
    root = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="tool_speed_"))
    root.mkdir(parents=True, exist_ok=True)
    env = dict(os.environ, TARNVALE=str(REPO / "stavel"))

    cases = []  # (tool, name, input file, argument list, size)
    for atoms, rmax in ((16, 20.0), (60, 20.0), (120, 20.0), (180, 20.0), (181, 20.0), (1000, 5.0)):
        name = "r%d" % atoms
        for k in builds:
            (root / k).mkdir(exist_ok=True)
            pelgrin_input(root / k / (name + ".xtd"), atoms, rmax)
        cases.append(("pelgrin", name, [name, "calc"], atoms))
    for series, maker in (("fine", lambda n: (20, 100, "%.8f" % (80.0 / (n - 1)))),
                          ("wide", lambda n: (10, "%.2f" % (10 + 0.01 * (n - 1)), 0.01))):
        for n in (2001, 4001, 8001, 16001):
            name = "%s%d" % (series, n)
            for k in builds:
                stavel_input(root / k / (name + ".flts"), *maker(n))
            cases.append(("stavel", name, [name + ".flts"], n))

    times = {(k, c[1]): [] for k in builds for c in cases}
    gr = {(k, c[1]): [] for k in builds for c in cases}
    status = {}
    for r in range(args.rounds):
        for tool, name, argv, _ in cases:
            # The 1,000-atom phase once: it takes seconds and a gigabyte.
            if name == "r1000" and r > 0:
                continue
            for k in builds:
                exe = pelgrin[k] if tool == "pelgrin" else stavel[k]
                t, rc, screen = run(wrap, exe, root / k, argv, env)
                status[(k, name)] = rc
                times[(k, name)].append(t)
                m = re.search(r"CPU-time used to calculate PDF:\s+([0-9.]+) seconds", screen)
                if m:
                    gr[(k, name)].append(float(m.group(1)))

    def med(v):
        return statistics.median(v) if v else float("nan")

    print("pelgrin, calc (median wall s over %d rounds; G(r) the program's own CPU time)" % args.rounds)
    print("%-6s %10s %10s %8s %10s %10s %8s %6s %6s" % ("atoms", "before", "G(r)", "ratio", "after", "G(r)",
                                                          "ratio", "pairs", "prf"))
    for tool, name, _, size in cases:
        if tool != "pelgrin":
            continue
        row = [str(size)]
        for k in builds:
            if status[(k, name)] != 0:
                row += ["exit %d" % status[(k, name)], "-", "-"]
            else:
                t, g = med(times[(k, name)]), med(gr[(k, name)])
                row += ["%.3f" % t, "%.3f" % g, "%.2f" % (t / g) if g > 0 else "-"]
        row.append(same_files(root / "before" / (name + "_pairs.lst"), root / "after" / (name + "_pairs.lst")))
        row.append(same_files(root / "before" / (name + ".prf"), root / "after" / (name + ".prf")))
        print("%-6s %10s %10s %8s %10s %10s %8s %6s %6s" % tuple(row))
    print()
    print("stavel, powder simulation (median wall s over %d rounds)" % args.rounds)
    for series in ("fine", "wide"):
        print("%-8s %10s %10s %8s" % (series, "before", "after", "pattern"))
        sizes = [c[3] for c in cases if c[1].startswith(series)]
        for n in sizes:
            name = "%s%d" % (series, n)
            print("%-8d %10.3f %10.3f %8s" % (n, med(times[("before", name)]), med(times[("after", name)]),
                                              same_files(root / "before" / (name + ".dat"),
                                                         root / "after" / (name + ".dat"))))
        for k in builds:
            t0, t1 = med(times[(k, "%s%d" % (series, sizes[0]))]), med(times[(k, "%s%d" % (series, sizes[-1]))])
            print("  time exponent %s: %.2f" % (k, math.log(t1 / t0) / math.log(sizes[-1] / sizes[0])))
    if not args.keep:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
